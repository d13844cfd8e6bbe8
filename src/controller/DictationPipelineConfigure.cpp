// Wiring the controller once: the stores it holds weakly, then every collaborator's callback that
// leads back into it (the wiring part), and the enable asked for before.

#include "controller/DictationPipeline.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

void DictationPipeline::configure(std::shared_ptr<DictationSession> dictation, SettingsStore* settingsStore,
                                  SessionStore* sessionStore, HistoryStore* historyStore,
                                  AccountStore* accountStore) {
    if (state_.lifecycle.configured)
        return;
    ControllerLinks wired = context_.links();
    wired.session = dictation;
    wired.settings = settingsStore;
    wired.store = sessionStore;
    wired.history = historyStore;
    wired.account = accountStore;
    context_.setLinks(std::move(wired));
    state_.wiring->wire();

    state_.lifecycle.configured = true;
    if (runs_.enabled())
        enable();
}

} // namespace zv
