#include "controller/DictationController.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

DictationController::DictationController() {
    state_.returnHold = std::make_unique<ReturnHoldWindow>(context_, current_, deliveryProbe_);
    reportPartialCard = [this](const PendingPartialCard& card) { reportIncompleteRecording(card); };
    // The offer of a kept recording holds while the same user is signed in and the recovery list
    // was not reset since.
    makeKeptRecordingOffer = [this]() -> std::function<void(const QString&)> {
        std::optional<QString> token;
        std::optional<qint64> userID;
        if (links().store && links().store->session()) {
            token = links().store->session()->token;
            userID = links().store->session()->profile.id;
        }
        const std::optional<QString> generation =
            links().history ? std::optional(links().history->recovery().generation()) : std::nullopt;
        QPointer<DictationController> self(this);
        return [self, token, userID, generation](const QString& url) {
            if (self)
                self->offerKeptRecording(url, token, userID, generation);
        };
    };
    // Operations of one concern that another concern's code calls by name.
    clearEpochBarriers = [this] { cancelEpochDecisions(); };
    reportCleanupFailure = [this](const APIError& error, const QString& rawText) {
        handleProcessingFailure(error, rawText);
    };
}

DictationController::~DictationController() {
    // The observers hold the controller weakly, but their tokens would outlive it otherwise.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const auto& token : {onboardingObserver, onboardingResetObserver, authClearObserver})
        if (token)
            center.removeObserver(*token);
    if (permTimer)
        permTimer->cancel();
}

} // namespace zv
