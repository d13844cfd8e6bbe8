// The global dictation keys: one monitor on the platform's key tap, kept in step with the
// shortcuts in the settings. Its callbacks and the system notices it listens to belong to the
// dictation controller, which sets them.

#include "app/Application.h"
#include "foundation/Observe.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "stores/SettingsStore.h"

namespace zv {

void Application::startHotkeys() {
    GlobalHotkeyMonitor::Config config;
    config.tap = platform_.eventTap;
    hotkeys_ = GlobalHotkeyMonitor::create(std::move(config));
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

    monitor->install();
    started(QStringLiteral("hotkeys"), [this] {
        hotkeySubscription_.reset();
        hotkeys_->uninstall();
        hotkeys_.reset();
    });
}

} // namespace zv
