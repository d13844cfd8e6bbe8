#pragma once
// What the confirmation modal shows of the app-wide confirmation centre: the pending request's
// texts and actions, and the three ways out (an action, cancel, the backdrop or Escape). Every
// way out dismisses the request that was shown, by its id, so a request that an action's handler
// raises meanwhile stays.

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ConfirmCenter;

class ConfirmModalModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the confirmation modal's model")
    Q_PROPERTY(bool shown READ shown NOTIFY requestChanged FINAL)
    // A new value for every request: the modal is rebuilt for it.
    Q_PROPERTY(QString requestId READ requestId NOTIFY requestChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY requestChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY requestChanged FINAL)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY requestChanged FINAL)
    // [{id, label, destructive}, …] in display order.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY requestChanged FINAL)
    // Exactly one action: cancel and the action side by side at the trailing edge; otherwise one
    // full-width column with cancel last.
    Q_PROPERTY(bool sideBySide READ sideBySide NOTIFY requestChanged FINAL)

public:
    explicit ConfirmModalModel(ConfirmCenter& center);

    bool shown() const;
    QString requestId() const;
    QString title() const;
    QString message() const;
    QString cancelLabel() const;
    QVariantList actions() const;
    bool sideBySide() const;

    // The action `actionId` of the request `requestId`: its handler, then the dismissal.
    Q_INVOKABLE void choose(const QString& requestId, const QString& actionId);
    // Cancel, the backdrop or Escape for the request `requestId`: dismissal only.
    Q_INVOKABLE void dismiss(const QString& requestId);

Q_SIGNALS:
    void requestChanged();

private:
    ConfirmCenter& center_;
};

} // namespace zv
