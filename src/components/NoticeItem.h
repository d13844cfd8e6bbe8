#pragma once
// ZVNotice: the inline notice of a page — tone icon, message, optionally an action button (with a
// busy spinner) and a dismiss button, on the control material. The owner shows it, passes the
// busy state and removes it. It takes the width it is offered, up to 840. The message is plain
// `text`, or `markdown` with links (in-app links reach `link`). Laid out by the item itself, its
// buttons and a link message made only when it shows them, and its parts only once the notice
// itself shows: pages hold many notices, most of them hidden.

#include "components/ComposedItem.h"
#include "components/Materials.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

namespace detail_NoticeItem {
class Face;
}

class ZVNotice : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tone READ tone WRITE setTone NOTIFY toneChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel WRITE setActionLabel NOTIFY actionLabelChanged)
    Q_PROPERTY(bool actionBusy READ actionBusy WRITE setActionBusy NOTIFY actionBusyChanged)
    // Whether the owner handles `actionClicked` (with a label it shows the action button) and
    // `dismissClicked` (the dismiss button).
    Q_PROPERTY(bool hasAction READ hasAction WRITE setHasAction NOTIFY hasActionChanged)
    Q_PROPERTY(bool dismissible READ dismissible WRITE setDismissible NOTIFY dismissibleChanged)
    Q_PROPERTY(bool linkMessage READ linkMessage NOTIFY markdownChanged)
    Q_PROPERTY(bool showsAction READ showsAction NOTIFY showsActionChanged)
    Q_PROPERTY(bool showsDismiss READ dismissible NOTIFY dismissibleChanged)

public:
    enum Tone { Info, Warning, Success };
    Q_ENUM(Tone)

    static constexpr qreal kMaxWidth = 840;

    explicit ZVNotice(QQuickItem* parent = nullptr);
    ~ZVNotice() override;

    int tone() const { return tone_; }
    void setTone(int tone);
    QString text() const { return text_; }
    void setText(const QString& text);
    QString markdown() const { return markdown_; }
    void setMarkdown(const QString& markdown);
    QString actionLabel() const { return actionLabel_; }
    void setActionLabel(const QString& label);
    bool actionBusy() const { return actionBusy_; }
    void setActionBusy(bool busy);
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool on);
    bool dismissible() const { return dismissible_; }
    void setDismissible(bool on);
    bool linkMessage() const { return !markdown_.isEmpty(); }
    bool showsAction() const { return !actionLabel_.isEmpty() && hasAction_; }

    // The parts, for tests: the plain message's Text item (null for a link message).
    QQuickItem* messageItem() const { return plainText_; }
    // The look of its card and the colour of its tone icon, in its environment.
    MaterialPlan surfacePlan() const;
    QColor iconColor() const;

Q_SIGNALS:
    void toneChanged();
    void textChanged();
    void markdownChanged();
    void actionLabelChanged();
    void actionBusyChanged();
    void hasActionChanged();
    void dismissibleChanged();
    void showsActionChanged();
    void link(const QString& name);
    void actionClicked();
    void dismissClicked();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void makeParts();
    void restyle();
    void followParentWidth();
    void relayout();
    void layOutOnce();
    void takeKeptHeight();

    int tone_ = Info;
    QString text_;
    QString markdown_;
    QString actionLabel_;
    bool actionBusy_ = false;
    bool hasAction_ = false;
    bool dismissible_ = false;
    // The card and the tone icon, painted together.
    detail_NoticeItem::Face* face_ = nullptr;
    QPointer<QQuickItem> plainText_;
    QPointer<QQuickItem> linkText_;
    QPointer<QQuickItem> actionButton_;
    QPointer<QQuickItem> dismissButton_;
    QPointer<QQuickItem> widthSource_;
    QPointer<ZVEnv> env_;
    SettlingLayout settling_;
};

} // namespace zv
