#include "stores/DictationController.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

DictationController::DictationController() {
    reportPartialCard = [this](const PendingPartialCard& card) { reportIncompleteRecording(card); };
}

DictationController::~DictationController() = default;

} // namespace zv
