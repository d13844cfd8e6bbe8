#include "stores/DictationController.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

DictationController::DictationController() {
    reportPartialCard = [this](const PendingPartialCard& card) {
        reportIncompleteRecording(card.audioURL, card.completionExpected,
                                  [known = card.knownIncomplete] { return known; });
    };
    // Until admission exists, a press owns no recording: the key monitor hears so at once, so
    // that no recording stays open in it.
    handleHoldKeyPress = [this](std::int64_t token) {
        if (auto monitor = hotkey.lock())
            monitor->noteExternalEnd(token);
    };
    isDeliveryInProgress = [this] { return deliveryInProgressNow(); };
    isPasteOpen = [this] { return pasteGraceOpen(); };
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
