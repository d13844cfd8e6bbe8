#include "views/notices/ReporterNotices.h"

#include "notices/NotificationReporter.h"
#include "views/notices/NoticeReport.h"

#include <QCoreApplication>

namespace zv {

void ReporterNotices::post(const NotificationEvent& event) {
    if (reporter_)
        reporter_->report(event, false);
}

void ReporterNotices::postInFront(const NotificationEvent& event) {
    if (reporter_)
        reporter_->report(event, true);
}

void ReporterNotices::resolveKind(const QString& kindKey) {
    if (reporter_)
        reporter_->resolveKind(kindKey);
}

void ReporterNotices::expiredSignIn(const APIError& error, const QString&) {
    if (reporter_)
        reporter_->report(NoticeReport::makeEvent(
                              error.errorDescription(),
                              QCoreApplication::translate("DictationPipeline", "Text ohne Nachbearbeitung."),
                              NotificationRootCause::sessionExpired, NotificationSeverity::warning,
                              ZVIcon::warn),
                          false);
}

void ReporterNotices::resetActions() {
    if (reporter_)
        reporter_->clearAll();
}

void ReporterNotices::dictationReset(const std::optional<QUuid>& dictationID) {
    if (reporter_)
        reporter_->dictationReset(dictationID);
}

void ReporterNotices::dictationEnded(const std::optional<QUuid>& dictationID) {
    if (reporter_)
        reporter_->dictationEnded(dictationID);
}

bool ReporterNotices::hasUnconfirmedInsert() const {
    return reporter_ && reporter_->hasUnconfirmedInsert();
}

bool ReporterNotices::has(const QUuid& id, NotificationRootCause cause) const {
    return reporter_ && reporter_->contains(id, cause);
}

void ReporterNotices::dismiss(const QUuid& id) {
    if (reporter_)
        reporter_->dismiss(id);
}

quint64 ReporterNotices::revision() const {
    return reporter_ ? reporter_->reportRevision() : 0;
}

void ReporterNotices::clearConnectionNotices(quint64 revision) {
    if (reporter_)
        reporter_->clearConnectionNotices(revision);
}

void ReporterNotices::resolveOffline() {
    resolveKind(QStringLiteral("offline/generic"));
}

} // namespace zv
