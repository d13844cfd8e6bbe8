// The dictation controller's rescue of lost dictations: the session hands it a broken stream, the
// network monitor and the account's usage refreshes tell it when kept recordings may be retried.

#include "app/Application.h"

#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/DictationController.h"

namespace zv {

void Application::startControllerRescue() {
    QPointer<DictationController> rescuer(controller_.get());
    onNetworkAvailabilityChange = [rescuer](bool online) {
        if (rescuer)
            rescuer->handleNetworkAvailability(online);
    };
    if (account_)
        account_->onUsageRefreshEnded = [rescuer](double startedAt, bool succeeded) {
            if (rescuer)
                rescuer->handleUsageRefreshEnded(startedAt, succeeded);
        };
    // Kept recordings go to the rescue route on the controller's own terms (an earlier job first).
    controller_->transcribeKeptRecording = [rescuer](DictationController::KeptTranscription job,
                                                     std::function<void(RescueOutcome)> done) {
        if (!rescuer)
            return done(std::unexpected(RescueFailure(RescueCancelled{})));
        rescuer->transcribeKept(std::move(job), std::move(done));
    };
    if (dictationSession_) {
        dictationSession_->onRescue =
            [rescuer](std::shared_ptr<DictationRecorder> recorder,
                      DictationSession::RescuedCallback foreground,
                      DictationSession::RescueEndedCallback deferred) -> std::shared_ptr<RescueDelivery> {
            return rescuer ? rescuer->prepareRescue(std::move(recorder), std::move(foreground),
                                                    std::move(deferred))
                           : nullptr;
        };
        dictationSession_->onServerFinished = [rescuer] {
            if (rescuer)
                rescuer->markServiceProven();
        };
        dictationSession_->onStreamDetached = [rescuer] {
            if (rescuer)
                rescuer->handleStreamDetached();
        };
        dictationSession_->makeKeptRecordingOffer = [rescuer]() -> std::function<void(const QString&)> {
            if (rescuer && rescuer->makeKeptRecordingOffer)
                return rescuer->makeKeptRecordingOffer();
            return [](const QString&) {};
        };
    }
    started(QStringLiteral("dictation rescue"), [this] {
        onNetworkAvailabilityChange = {};
        if (account_)
            account_->onUsageRefreshEnded = {};
        if (dictationSession_) {
            dictationSession_->onRescue = {};
            dictationSession_->onServerFinished = {};
            dictationSession_->onStreamDetached = {};
            dictationSession_->makeKeptRecordingOffer = {};
        }
        if (controller_) {
            controller_->transcribeKeptRecording = {};
            controller_->resetRescueWork();
        }
    });
}

} // namespace zv
