// The global dictation keys: one monitor on the platform's key tap, kept in step with the
// shortcuts in the settings. Its callbacks and the system notices it listens to belong to the
// dictation pipeline, which sets them.

#include "app/Application.h"
#include "components/HotkeyCaptureController.h"
#include "fields/FieldNavigation.h"
#include "fields/Interruption.h"
#include "foundation/Observe.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/activation/Activation.h"
#include "platform/events/KeyEvents.h"
#include "platform/workspace/Workspace.h"
#include "stores/SettingsStore.h"

#include <QGuiApplication>

namespace zv {

void Application::startHotkeys() {
    GlobalHotkeyMonitor::Config config;
    config.tap = platform_.eventTap;
    hotkeys_ = GlobalHotkeyMonitor::create(std::move(config), hotkeyPeer_);
    // The tap keeps the physical modifiers and the user's typing counters current for the field
    // layer, which is started first and so outlives the tap thread.
    UserInputObserver* userInput = userInput_.get();
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::physicalFlagsChanged, hotkeys_.get(),
        [](quint64 flags) { PhysicalModifiers::shared().noteFlags(static_cast<std::uint32_t>(flags)); },
        Qt::DirectConnection);
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::physicalFlagsReset, hotkeys_.get(),
        [] { PhysicalModifiers::shared().noteReset(); }, Qt::DirectConnection);
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::userKeyDown, hotkeys_.get(),
        [userInput] { userInput->noteKeyDown(); }, Qt::DirectConnection);
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::tapStateChanged, hotkeys_.get(),
        [userInput](bool active) { userInput->noteTap(active); }, Qt::DirectConnection);
    hotkeySubscription_ = std::make_unique<QObject>();
    const QObject* context = hotkeySubscription_.get();
    SettingsStore* settings = settings_.get();
    GlobalHotkeyMonitor* monitor = hotkeys_.get();

    const auto dictationKeys = [settings, monitor](const auto&) {
        monitor->setShortcuts(settings->primaryShortcut(), settings->secondaryShortcut(),
                              settings->triggerMode());
    };
    observe(settings, &SettingsStore::primaryShortcut, &SettingsStore::primaryShortcutChanged, context,
            dictationKeys);
    observe(settings, &SettingsStore::secondaryShortcut, &SettingsStore::secondaryShortcutChanged, context,
            dictationKeys);
    observe(settings, &SettingsStore::triggerMode, &SettingsStore::triggerModeChanged, context,
            dictationKeys);
    observe(settings, &SettingsStore::quickDictionaryShortcut, &SettingsStore::quickDictionaryShortcutChanged,
            context, [monitor](const std::optional<DictationShortcut>& s) { monitor->setQuickShortcut(s); });
    observe(settings, &SettingsStore::assistantShortcut, &SettingsStore::assistantShortcutChanged, context,
            [monitor](const DictationShortcut& s) { monitor->setAssistantShortcut(s); });
    observe(settings, &SettingsStore::agentShortcut, &SettingsStore::agentShortcutChanged, context,
            [monitor](const DictationShortcut& s) { monitor->setAgentShortcut(s); });
    observe(settings, &SettingsStore::translationShortcut, &SettingsStore::translationShortcutChanged,
            context, [monitor](const DictationShortcut& s) { monitor->setTranslationShortcut(s); });
    observe(settings, &SettingsStore::anchorShortcut, &SettingsStore::anchorShortcutChanged, context,
            [monitor](const DictationShortcut& s) {
                monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::anchor, s);
            });
    observe(settings, &SettingsStore::nextFieldShortcut, &SettingsStore::nextFieldShortcutChanged, context,
            [monitor](const DictationShortcut& s) {
                monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::next, s);
            });
    observe(settings, &SettingsStore::previousFieldShortcut, &SettingsStore::previousFieldShortcutChanged,
            context, [monitor](const DictationShortcut& s) {
                monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::previous, s);
            });

    Workspace* workspace = platform_.workspace.get();
    QObject::connect(workspace, &Workspace::applicationActivated, context, [monitor](std::int64_t pid) {
        monitor->noteFrontApplication(static_cast<std::int32_t>(pid));
    });
    QObject::connect(workspace, &Workspace::willSleep, context, [monitor] { monitor->noteWillSleep(); });
    QObject::connect(workspace, &Workspace::screenLocked, context,
                     [monitor] { monitor->noteScreenLocked(); });

    // While a shortcut recorder of ours records and we are the active application, the keys go to
    // the recorder as typed rather than to the shortcuts they may already belong to.
    Activation* activation = platform_.activation.get();
    const auto pauseForRecorder = [monitor, activation] {
        monitor->setPaused(HotkeyCaptureController::active() && activation && activation->isActive());
    };
    QObject::connect(&HotkeyCaptureController::recording(), &HotkeyRecording::changed, context,
                     pauseForRecorder);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, context,
                         [pauseForRecorder](Qt::ApplicationState) { pauseForRecorder(); });

    monitor->install();
    started(QStringLiteral("hotkeys"), [this] {
        QObject::disconnect(&HotkeyCaptureController::recording(), &HotkeyRecording::changed, nullptr,
                            nullptr);
        hotkeySubscription_.reset();
        hotkeys_->uninstall();
        hotkeys_.reset();
    });
}

} // namespace zv
