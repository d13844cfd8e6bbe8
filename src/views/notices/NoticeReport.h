#pragma once
// The action through which the application's views post a notice: title, detail, cause, severity
// and icon become a notice that stays six seconds (longer when it takes longer to read) and is
// shown in front at once. Before the application has wired it, a report does nothing.

#include "models/Notification.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

class NoticeReport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the notice report")

public:
    using QObject::QObject;

    // An empty detail is none; an unknown cause, severity or icon posts nothing.
    Q_INVOKABLE void report(const QString& title, const QString& detail, const QString& rootCause,
                            int severity, const QString& icon);
    static NotificationEvent makeEvent(const QString& title, const std::optional<QString>& detail,
                                       NotificationRootCause cause, NotificationSeverity severity,
                                       ZVIcon icon);

    // Posts with the request to show the notice in front.
    void post(const NotificationEvent& event) { Q_EMIT posted(event); }

Q_SIGNALS:
    // A notice to show in front; without a listener the report does nothing.
    void posted(const NotificationEvent& event);
};

} // namespace zv
