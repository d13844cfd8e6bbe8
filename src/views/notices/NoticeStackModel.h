#pragma once
// What the notice panel draws, read once from the reporter's stack: the front card (icon, title,
// detail, body, actions, the auto-dismiss ring), the two rows below it and the overflow menu; and
// the clicks, reported as signals. Outside texts are shown as written.

#include "foundation/Cancellable.h"
#include "notices/NotificationStack.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

class NoticeStackModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the notice panel's presenter makes its model")
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool raised READ raised CONSTANT)
    Q_PROPERTY(bool titleOnly READ titleOnly CONSTANT)
    Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasDetail READ hasDetail CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(bool hasBody READ hasBody CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    // {id, label, variant (ZVButtonStyle.Variant), performing}, primary actions first.
    Q_PROPERTY(QVariantList actions READ actions CONSTANT)
    Q_PROPERTY(bool performing READ performing CONSTANT)
    Q_PROPERTY(bool ringVisible READ ringVisible CONSTANT)
    Q_PROPERTY(double ringTtl READ ringTtl CONSTANT)
    Q_PROPERTY(double ringRemaining READ ringRemaining CONSTANT)
    // The share of the ring drawn now: it runs down every 0.05 s while the card is not hovered.
    Q_PROPERTY(double ringFractionNow READ ringFractionNow NOTIFY ringTicked)
    // {id, title, icon}
    Q_PROPERTY(QVariantList compact READ compact CONSTANT)
    // {id, title}
    Q_PROPERTY(QVariantList overflow READ overflow CONSTANT)
    Q_PROPERTY(QString overflowLabel READ overflowLabel CONSTANT)

public:
    explicit NoticeStackModel(NotificationStackView view, QObject* parent = nullptr);

    QString icon() const;
    bool raised() const { return view_.expanded.severity != NotificationSeverity::info; }
    bool titleOnly() const;
    bool hasTitle() const { return view_.expanded.title.has_value(); }
    QString title() const { return view_.expanded.title.value_or(QString()); }
    bool hasDetail() const { return view_.expanded.detail.has_value(); }
    QString detail() const { return view_.expanded.detail.value_or(QString()); }
    bool hasBody() const { return !body().isEmpty(); }
    QString body() const;
    QVariantList actions() const;
    bool performing() const { return view_.performingActionID.has_value(); }
    bool ringVisible() const;
    double ringTtl() const;
    double ringRemaining() const;
    QVariantList compact() const;
    QVariantList overflow() const;
    QString overflowLabel() const;

    const NotificationStackView& view() const { return view_; }
    double ringFractionNow() const { return ringFraction(ringNow_, ringTtl()); }
    double ringSecondsNow() const { return ringNow_; }
    ~NoticeStackModel() override;

    // The ring's starting value: `remaining` within 0 … ttl; its drawn share of the circle.
    static double ringStart(double remaining, double ttl);
    static double ringFraction(double remaining, double ttl);

    Q_INVOKABLE void perform(const QString& actionID);
    Q_INVOKABLE void closeFront();
    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void dismiss(const QString& id);
    Q_INVOKABLE void setHovered(bool hovered);

Q_SIGNALS:
    void ringTicked();
    // The clicks, for the panel's presenter to hand on to the reporter.
    void hoverChanged(const QUuid& front, bool hovering);
    void performRequested(const NotificationEvent& event, const NotificationAction& action);
    void selectRequested(const QUuid& id);
    void dismissRequested(const QUuid& id);

private:
    void tick();

    NotificationStackView view_;
    double ringNow_ = 0;
    bool hovered_ = false;
    Cancellable ticker_;
};

} // namespace zv
