// The live-translation, dictation-mode and microphone submenus of the status menu.

#include "audio/AudioInputDevices.h"
#include "devices/MicrophoneChoice.h"
#include "models/ContentModule.h"
#include "models/Language.h"
#include "shell/StatusMenu.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_StatusMenuSubmenus {

MenuEntry entry(const QString& title, const QString& action, bool enabled, bool checked,
                std::optional<QString> represented = std::nullopt) {
    MenuEntry e;
    e.title = title;
    e.action = action;
    e.enabled = enabled;
    e.checked = checked;
    e.represented = std::move(represented);
    return e;
}

} // namespace detail_StatusMenuSubmenus

QString MenuBarController::languageName(const QString& code) {
    return Language::displayName(Language::canonicalCode(code));
}

MenuEntry MenuBarController::translationItem(bool ready) const {
    using detail_StatusMenuSubmenus::entry;
    const bool enabled = settings && settings->translationEnabled();
    const QString target = settings ? settings->translationTargetLanguage() : QStringLiteral("en");
    const QString source = settings ? settings->translationSourceLanguage() : QString();
    const QString main = settings ? settings->mainLanguage() : QStringLiteral("de");
    const bool followsMain = source.isEmpty();
    const QString effectiveSource = followsMain ? main : source;

    QString title = tr("Live-Übersetzung");
    if (enabled && !followsMain)
        title = tr("Live-Übersetzung: %1 → %2").arg(languageName(source), languageName(target));
    else if (enabled)
        title = tr("Live-Übersetzung → %1").arg(languageName(target));

    MenuEntry item = entry(title, {}, ready, enabled);
    item.submenu.push_back(entry(tr("Aus"), QStringLiteral("disableTranslation"), ready, !enabled));
    item.submenu.push_back(MenuEntry::separator());
    const QStringList targets = settings ? settings->activeLanguages() : QStringList{target};
    for (const QString& code : targets)
        item.submenu.push_back(entry(languageName(code), QStringLiteral("selectTranslationTarget"), ready,
                                     enabled && code == target, code));
    item.submenu.push_back(MenuEntry::separator());
    item.submenu.push_back(translationSourceItem(ready, main, effectiveSource, followsMain));
    item.submenu.push_back(MenuEntry::separator());
    item.submenu.push_back(
        entry(tr("Weitere Sprachen…"), QStringLiteral("openTranslationSettings"), ready, false));
    return item;
}

MenuEntry MenuBarController::translationSourceItem(bool ready, const QString& main, const QString& source,
                                                   bool followsMain) const {
    using detail_StatusMenuSubmenus::entry;
    MenuEntry item = entry(tr("Von: %1").arg(languageName(source)), {}, ready, false);
    item.submenu.push_back(entry(tr("Hauptsprache folgen (%1)").arg(languageName(main)),
                                 QStringLiteral("followMainForTranslation"), ready, followsMain));
    item.submenu.push_back(MenuEntry::separator());
    const QStringList languages = settings ? settings->sourceLanguageChoices() : QStringList{main};
    for (const QString& code : languages)
        item.submenu.push_back(entry(languageName(code), QStringLiteral("selectTranslationSource"), ready,
                                     !followsMain && code == source, code));
    item.submenu.push_back(MenuEntry::separator());
    item.submenu.push_back(
        entry(tr("Weitere Sprachen…"), QStringLiteral("openTranslationSettings"), ready, false));
    return item;
}

MenuEntry MenuBarController::dictationModeItem(bool ready) const {
    using detail_StatusMenuSubmenus::entry;
    const ModuleMode mode = settings ? settings->moduleMode() : ModuleMode(ModuleModeAdaptive{});
    MenuEntry item = entry(tr("Diktat-Modus"), {}, ready, false);
    item.submenu.push_back(entry(tr("Adaptiv"), QStringLiteral("selectDictationMode"), ready,
                                 std::holds_alternative<ModuleModeAdaptive>(mode), QString()));
    for (const ContentModule& module : ContentModule::all()) {
        const auto* vertical = std::get_if<ModuleModeVertical>(&mode);
        item.submenu.push_back(entry(module.displayName, QStringLiteral("selectDictationMode"), ready,
                                     vertical && vertical->slug == module.slug, module.slug));
    }
    return item;
}

MenuEntry MenuBarController::microphoneItem(bool ready) const {
    using detail_StatusMenuSubmenus::entry;
    const AudioInputMode mode = settings ? settings->audioInputMode() : AudioInputMode::systemDefault;
    const std::optional<QString> uid = settings ? settings->inputDeviceUID() : std::nullopt;
    // A specific device without a stored one records from the system default, so that is marked.
    const bool systemDefault =
        mode == AudioInputMode::systemDefault || (mode == AudioInputMode::specificDevice && !uid);
    const std::optional<QString> selected =
        mode == AudioInputMode::specificDevice ? uid : std::optional<QString>();

    MenuEntry item = entry(tr("Mikrofon"), {}, ready, false);
    item.submenu.push_back(
        entry(tr("Systemstandard"), QStringLiteral("selectSystemDefaultMic"), ready, systemDefault));
    const std::vector<MicrophoneChoice::Option> options =
        inputDevices ? MicrophoneChoice::deviceOptions(inputDevices->inputDevices())
                     : std::vector<MicrophoneChoice::Option>{};
    if (!options.empty()) {
        item.submenu.push_back(MenuEntry::separator());
        for (const MicrophoneChoice::Option& option : options)
            item.submenu.push_back(entry(option.label, QStringLiteral("selectMicrophone"), ready,
                                         selected && *selected == option.uid, option.uid));
    }
    return item;
}

} // namespace zv
