#include "shell/StatusMenu.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "shell/AppDelegate.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_StatusMenu {

MenuEntry item(const QString& title, const QString& action, bool enabled, bool checked = false) {
    MenuEntry entry;
    entry.title = title;
    entry.action = action;
    entry.enabled = enabled;
    entry.checked = checked;
    return entry;
}

} // namespace detail_StatusMenu

MenuBarController::MenuBarController(DictationPipelineCommands& commands, AgentLoopManagerCommands& agent)
    : commands(commands), agent(agent) {}

MenuBarController::~MenuBarController() {
    if (menuItem_)
        menuItem_->setMenuSource(nullptr);
    if (pruefTimer_)
        pruefTimer_->cancel();
}

void MenuBarController::attach(StatusItem& item) {
    if (menuItem_ && menuItem_ != &item)
        menuItem_->setMenuSource(nullptr);
    menuItem_ = &item;
    item.setMenuSource(this);
    item.disconnect(this);
    connect(&item, &StatusItem::menuWillOpen, this, &MenuBarController::menuWillOpen);
    connect(&item, &StatusItem::menuDidClose, this, &MenuBarController::handleMenuClosed);
    connect(&item, &StatusItem::menuDidEndTracking, this, &MenuBarController::menuDidEndTracking);
    connect(&item, &StatusItem::triggered, this, &MenuBarController::perform);
}

bool MenuBarController::isReady() const {
    return session && session->isSignedIn() && defaults &&
           defaults->boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false);
}

MenuModel MenuBarController::rebuild() const {
    using detail_StatusMenu::item;
    using Phase = DictationSession::Phase;
    const bool ready = isReady();
    const std::shared_ptr<DictationSession> dictationSession = dictation.lock();
    const std::optional<Phase> processing = dictationSession ? commands.processingPhase() : std::nullopt;
    const std::optional<Phase> phase = processing         ? processing
                                       : dictationSession ? std::optional(dictationSession->phase())
                                                          : std::nullopt;
    const bool active = phase == Phase::connecting || phase == Phase::recording;
    const bool idle = phase == Phase::idle;

    MenuModel menu;
    bool toggleEnabled = false;
    if (ready && dictationSession) {
        const Phase effective = processing.value_or(dictationSession->effectivePhase());
        toggleEnabled = active || effective == Phase::idle || effective == Phase::rescuing;
    }
    menu.push_back(item(active ? tr("Diktat stoppen") : tr("Diktat starten"),
                        QStringLiteral("toggleDictation"), toggleEnabled));
    menu.push_back(item(tr("Zum Wörterbuch hinzufügen…"), QStringLiteral("addToDictionary"), ready));

    const std::optional<QString> anchor = controller ? commands.fieldAnchorLabel() : std::nullopt;
    if (ready && anchor) {
        menu.push_back(item(tr("Verankert: %1").arg(*anchor), {}, false));
        menu.push_back(item(tr("Zum Feld springen"), QStringLiteral("focusFieldAnchor"), idle));
        menu.push_back(item(tr("Verankerung lösen"), QStringLiteral("releaseFieldAnchor"), true));
    } else if (ready) {
        menu.push_back(item(tr("Feld verankern"), QStringLiteral("holdField"), idle));
    }
    menu.push_back(MenuEntry::separator());

    menu.push_back(translationItem(ready));
    menu.push_back(item(tr("Andere Wiedergabe stummschalten"), QStringLiteral("toggleMuteOtherAudio"), ready,
                        settings && settings->pauseOtherAudioWhileDictating()));
    menu.push_back(dictationModeItem(ready));
    menu.push_back(microphoneItem(ready));
    menu.push_back(MenuEntry::separator());

    const bool hasRecent = history && !history->recent().empty();
    menu.push_back(
        item(tr("Letztes Transkript einfügen"), QStringLiteral("pasteLast"), ready && hasRecent && idle));

    if (agent.eingangAktiv()) {
        menu.push_back(MenuEntry::separator());
        const int waiting = agent.wartendeAnzahl();
        menu.push_back(
            item(waiting > 0 ? tr("Agent-Panel öffnen · %1").arg(waiting) : tr("Agent-Panel öffnen"),
                 QStringLiteral("openAgentPanel"), true));
        const bool freisprechen =
            settings ? settings->agentFreisprechen()
                     : defaults &&
                           defaults->boolValue(QStringLiteral("settings.agentFreisprechen")).value_or(false);
        menu.push_back(item(tr("Sprachmodus"), QStringLiteral("toggleSprachmodus"), true, freisprechen));
        if (freisprechen) {
            const bool paused = agent.inboxPausiert();
            menu.push_back(
                item(paused ? tr("Fortsetzen") : tr("Pause"), QStringLiteral("togglePause"), true));
        }
    }
    menu.push_back(MenuEntry::separator());
    menu.push_back(item(tr("%1 öffnen").arg(appDisplayName), QStringLiteral("openMainWindow"), true));
    menu.push_back(item(tr("Rückmeldung senden…"), QStringLiteral("sendFeedback"), ready && idle));
    menu.push_back(MenuEntry::separator());
    menu.push_back(item(tr("%1 beenden").arg(appDisplayName), QStringLiteral("quit"), true));
    return menu;
}

template <typename Work> void MenuBarController::runLater(Work work) {
    Scheduler::current().after(MainQueue::instance(), kDelayedCommand,
                               [self = QPointer<MenuBarController>(this), work = std::move(work)] {
                                   if (self)
                                       work(*self);
                               });
}

void MenuBarController::openPage(MainDestination page) {
    if (router)
        router->showPage(page);
    if (appDelegate)
        appDelegate->showMainWindow();
}

void MenuBarController::perform(const QString& action, const std::optional<QString>& represented) {
    if (action == QLatin1String("toggleDictation")) {
        if (controller)
            commands.toggle();
    } else if (action == QLatin1String("addToDictionary")) {
        if (appDelegate)
            appDelegate->windows().openQuickDictionary();
    } else if (action == QLatin1String("sendFeedback")) {
        if (appDelegate)
            appDelegate->windows().openFeedback();
    } else if (action == QLatin1String("holdField")) {
        runLater([](MenuBarController& self) {
            if (self.controller)
                self.commands.toggleFieldAnchor();
        });
    } else if (action == QLatin1String("focusFieldAnchor")) {
        runLater([](MenuBarController& self) {
            if (self.controller)
                self.commands.focusFieldAnchorCommand();
        });
    } else if (action == QLatin1String("releaseFieldAnchor")) {
        if (controller)
            commands.releaseFieldAnchor();
    } else if (action == QLatin1String("toggleMuteOtherAudio")) {
        if (settings)
            settings->setPauseOtherAudioWhileDictating(!settings->pauseOtherAudioWhileDictating());
    } else if (action == QLatin1String("pasteLast")) {
        if (!history || history->recent().empty())
            return;
        const DictationRecord& record = history->recent().front()->record();
        const QString text = record.preferRaw ? record.rawText : record.finalText;
        const bool markup = !record.preferRaw && record.enhancement == EnhancementLevel::full;
        if (text.isEmpty())
            return;
        runLater([text, markup](MenuBarController& self) {
            const std::shared_ptr<DictationSession> session = self.dictation.lock();
            if (session && !self.commands.processingPhase() &&
                session->phase() == DictationSession::Phase::idle && self.controller)
                self.commands.insertText(text, markup);
        });
    } else if (action == QLatin1String("openAgentPanel")) {
        agent.panelOeffnen();
    } else if (action == QLatin1String("toggleSprachmodus")) {
        const QString key = QStringLiteral("settings.agentFreisprechen");
        const bool current = defaults && defaults->boolValue(key).value_or(false);
        if (settings)
            settings->setAgentFreisprechen(!current);
        else if (defaults)
            defaults->setBool(key, !current);
    } else if (action == QLatin1String("togglePause")) {
        if (agent.inboxPausiert())
            agent.pauseBeenden();
        else
            agent.pauseUmschaltenManuell();
    } else if (action == QLatin1String("openMainWindow")) {
        openPage(MainDestination::start);
    } else if (action == QLatin1String("quit")) {
        Q_EMIT terminateRequested();
    } else if (action == QLatin1String("disableTranslation")) {
        if (settings)
            settings->setTranslationEnabled(false);
    } else if (action == QLatin1String("selectTranslationTarget")) {
        if (settings && represented) {
            settings->setTranslationTargetLanguage(*represented);
            settings->setTranslationEnabled(true);
        }
    } else if (action == QLatin1String("selectTranslationSource")) {
        if (settings && represented) {
            settings->setTranslationSourceLanguage(*represented);
            settings->setTranslationEnabled(true);
        }
    } else if (action == QLatin1String("followMainForTranslation")) {
        if (settings)
            settings->setTranslationSourceLanguage(QString());
    } else if (action == QLatin1String("openTranslationSettings")) {
        openPage(MainDestination::uebersetzung);
    } else if (action == QLatin1String("selectDictationMode")) {
        if (settings && represented)
            settings->setModuleMode(represented->isEmpty() ? ModuleMode(ModuleModeAdaptive{})
                                                           : ModuleMode(ModuleModeVertical{*represented}));
    } else if (action == QLatin1String("selectSystemDefaultMic")) {
        if (settings)
            settings->setAudioInputMode(AudioInputMode::systemDefault);
    } else if (action == QLatin1String("selectMicrophone")) {
        if (settings && represented) {
            settings->setInputDeviceUID(*represented);
            settings->setAudioInputMode(AudioInputMode::specificDevice);
        }
    }
}

} // namespace zv
