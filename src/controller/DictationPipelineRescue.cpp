// The controller's side of the rescue and the recovery list: the network's reports, a detached
// stream, the texts and notices around processing, and the paste of a recovered text.
#include "controller/DictationPipeline.h"

#include "diagnostics/ZVDiag.h"
#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"

namespace zv {

// ---- Automatic recovery ----

void DictationPipeline::handleStreamDetached() {
    admission().armMaxDurationDetached();
    DictationSession& s = session();
    const std::optional<QString> url = s.lastAudioTempURL();
    if (url)
        rescue().writeDetachedRescueContext(*url, s.rescueSalvageText());
}

void DictationPipeline::noteRescueStartTarget() {
    delivery().noteRescueStartTarget(std::nullopt);
    const auto& directCoordinator = liveDriver().coordinator();
    if (current().outputMode() != DictationOutputMode::direct || !directCoordinator ||
        !directCoordinator->target())
        return;
    RescueStartTarget target;
    target.dictationID = current().dictationID();
    target.app = directCoordinator->target()->app;
    // The guards go with the rescue and keep the coordinator's guards peer alive.
    target.guards = directCoordinator->guardsPeer();
    delivery().noteRescueStartTarget(std::move(target));
}

void DictationPipeline::transcribeKept(KeptTranscription job, RestoreServiceSeam::Transcribed done) {
    recovery().transcribeKept(std::move(job), std::move(done));
}

void DictationPipeline::handleNetworkAvailability(bool online) {
    state_.networkAvailable = online;
    history().recovery().setOnline(online);
    if (online) {
        seams().notices.resolveOffline();
        recovery().requestUsageProof();
        return;
    }
    rescue().deferToBackground();
}

void DictationPipeline::revokeRecoveryProof() {
    recovery().revokeProof();
    rescue().forgetLastInterruption();
}

// ---- Failed processing ----

void DictationPipeline::handleProcessingFailure(const APIError& error, const QString& text) {
    if (error.kind == APIError::Kind::Unauthorized) {
        seams().notices.expiredSignIn(error, text);
        return;
    }
    reportTextLeftUnprocessed();
}

void DictationPipeline::reportTextLeftUnprocessed() {
    NotificationEvent notice = NotificationEvent::make(
        NotificationRootCause::cleanupDegraded, NotificationSeverity::info, NotificationLifecycle::resolved,
        NotificationAutoDismiss{5.0}, ZVIcon::info, tr("Text blieb unbearbeitet"));
    notice.dictationID = current().dictationID();
    notice.historyTarget = NotificationHistoryTarget::selectiveList;
    seams().notices.post(notice);
}

// ---- Recovered text ----

void DictationPipeline::pasteRecoveredText(const QString& text, RescuePipeline::Pasted done) {
    delivery().clickInsert(text, false, std::nullopt,
                           [done = std::move(done)](const DictationDelivery::ClickInsertion& click) {
                               done(click.outcome == TextInserter::Outcome::pasted);
                           });
}

} // namespace zv
