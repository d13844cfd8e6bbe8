#include "views/notices/NoticeReport.h"

namespace zv {

NotificationEvent NoticeReport::makeEvent(const QString& title, const std::optional<QString>& detail,
                                          NotificationRootCause cause, NotificationSeverity severity,
                                          ZVIcon icon) {
    NotificationEvent e = NotificationEvent::make(cause, severity, NotificationLifecycle::terminal,
                                                  NotificationAutoDismiss{6.0}, icon, title, detail);
    e.kind = NotificationKind::generic;
    e.surface = NotificationSurface::manager;
    e.historyTarget = NotificationHistoryTarget::none;
    return e;
}

void NoticeReport::report(const QString& title, const QString& detail, const QString& rootCause, int severity,
                          const QString& icon) {
    const auto cause = fromRaw<NotificationRootCause>(rootCause);
    const auto grade = notificationSeverityFromRaw(severity);
    const auto symbol = fromRaw<ZVIcon>(icon);
    if (!cause || !grade || !symbol)
        return;
    post(makeEvent(title, detail.isEmpty() ? std::nullopt : std::optional<QString>(detail), *cause, *grade,
                   *symbol));
}

} // namespace zv
