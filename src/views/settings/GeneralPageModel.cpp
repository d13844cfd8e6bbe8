#include "views/settings/GeneralPageModel.h"

#include "components/Appearance.h"
#include "models/AgentSettings.h"
#include "models/AppearanceMode.h"
#include "models/DisplayEnums.h"
#include "models/Language.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_GeneralPageModel {

QVariantMap option(const QString& value, const QString& label) {
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

} // namespace detail_GeneralPageModel

std::vector<ShortcutEntry> quickDictionaryConflicts(const SettingsStore& settings) {
    using Slot = DictationShortcut::Slot;
    std::vector<ShortcutEntry> entries{
        {settings.primaryShortcut(), Slot::dictation},
        {settings.testerUIActive() ? settings.secondaryShortcut() : std::nullopt, Slot::dictation},
        {settings.assistantShortcut(), Slot::assistant},
        {settings.agentShortcut(), Slot::agent},
        {settings.translationShortcut(), Slot::translation},
        {settings.anchorShortcut(), Slot::field},
        {settings.nextFieldShortcut(), Slot::field},
        {settings.previousFieldShortcut(), Slot::field}};
    return entries;
}

std::vector<ShortcutEntry> GeneralPageModel::otherShortcuts() const {
    return quickDictionaryConflicts(settings_);
}

GeneralPageModel::GeneralPageModel(SettingsStore& settings, Appearance& appearance, KeyCaptureSource* keys)
    : settings_(settings), appearance_(appearance),
      quickDictionary_(DictationShortcut::Slot::quickDictionary, *this, keys) {
    QObject::connect(
        &quickDictionary_, &HotkeyRecorderModel::captured, this,
        [this](const DictationShortcut& captured) { settings_.setQuickDictionaryShortcut(captured); });
    for (const auto signal :
         {&SettingsStore::dictationStartSoundChanged, &SettingsStore::pauseOtherAudioWhileDictatingChanged,
          &SettingsStore::notificationPositionChanged, &SettingsStore::quickDictionaryShortcutChanged,
          &SettingsStore::quickTriggersChanged, &SettingsStore::uiLanguageChanged})
        connect(&settings_, signal, this, &GeneralPageModel::changed);
    connect(&settings_, &SettingsStore::diktatKlangChanged, this, &GeneralPageModel::soundChanged);
    connect(&appearance_, &Appearance::modeChanged, this, &GeneralPageModel::appearanceChanged);
}

bool GeneralPageModel::startSound() const {
    return settings_.dictationStartSound();
}

QString GeneralPageModel::sound() const {
    return toRaw(settings_.diktatKlang());
}

QVariantList GeneralPageModel::soundRows() const {
    QVariantList rows;
    const std::pair<DiktatKlang, QString> sounds[] = {{DiktatKlang::sanft, tr("Sanft")},
                                                      {DiktatKlang::klopfer, tr("Klopfer")},
                                                      {DiktatKlang::trommel, tr("Trommel")}};
    for (const auto& [sound, label] : sounds)
        rows.push_back(
            QVariantMap{{QStringLiteral("option"), toRaw(sound)}, {QStringLiteral("label"), label}});
    return rows;
}

bool GeneralPageModel::pauseOtherAudio() const {
    return settings_.pauseOtherAudioWhileDictating();
}

QString GeneralPageModel::notificationPosition() const {
    return toRaw(settings_.notificationPosition());
}

QVariantList GeneralPageModel::positionOptions() const {
    using detail_GeneralPageModel::option;
    return {option(toRaw(NotificationPosition::topRight), tr("Oben rechts")),
            option(toRaw(NotificationPosition::bottomCenter), tr("Unten Mitte"))};
}

QVariantMap GeneralPageModel::quickDictionaryShortcut() const {
    const std::optional<DictationShortcut>& s = settings_.quickDictionaryShortcut();
    if (!s)
        return {};
    QVariantMap map{{QStringLiteral("modifiers"), qulonglong(s->modifiers)},
                    {QStringLiteral("isFnKey"), s->isFnKey},
                    {QStringLiteral("display"), s->display}};
    if (s->keyCode)
        map.insert(QStringLiteral("keyCode"), int(*s->keyCode));
    return map;
}

bool GeneralPageModel::hasQuickDictionaryShortcut() const {
    return settings_.quickDictionaryShortcut().has_value();
}

QStringList GeneralPageModel::wakeWords() const {
    return settings_.quickTriggers();
}

QString GeneralPageModel::uiLanguage() const {
    return toRaw(settings_.uiLanguage());
}

QVariantList GeneralPageModel::uiLanguageOptions() const {
    using detail_GeneralPageModel::option;
    // The two names stand as they are in either interface language.
    return {option(QStringLiteral("de"), QStringLiteral("Deutsch")),
            option(QStringLiteral("en"), QStringLiteral("English"))};
}

QString GeneralPageModel::appearance() const {
    return toRaw(appearance_.appearanceMode());
}

QVariantList GeneralPageModel::appearanceOptions() const {
    using detail_GeneralPageModel::option;
    return {option(QStringLiteral("system"), tr("System")), option(QStringLiteral("light"), tr("Hell")),
            option(QStringLiteral("dark"), tr("Dunkel"))};
}

void GeneralPageModel::setStartSound(bool on) {
    settings_.setDictationStartSound(on);
}

void GeneralPageModel::setSound(const QString& raw) {
    for (const DiktatKlang sound : {DiktatKlang::sanft, DiktatKlang::klopfer, DiktatKlang::trommel}) {
        if (toRaw(sound) == raw)
            settings_.setDiktatKlang(sound);
    }
}

void GeneralPageModel::setPauseOtherAudio(bool on) {
    settings_.setPauseOtherAudioWhileDictating(on);
}

void GeneralPageModel::setNotificationPosition(const QString& raw) {
    if (const auto position = fromRaw<NotificationPosition>(raw))
        settings_.setNotificationPosition(*position);
}

void GeneralPageModel::clearQuickDictionaryShortcut() {
    settings_.setQuickDictionaryShortcut(std::nullopt);
}

void GeneralPageModel::setWakeWords(const QStringList& words) {
    settings_.setQuickTriggers(words);
}

void GeneralPageModel::setUiLanguage(const QString& raw) {
    if (const auto language = fromRaw<AppUILanguage>(raw))
        settings_.setUiLanguage(*language);
}

void GeneralPageModel::setAppearance(const QString& raw) {
    if (const auto mode = fromRaw<AppearanceMode>(raw))
        appearance_.choose(int(*mode));
}

void GeneralPageModel::playSoundPreview() {
    Q_EMIT soundPreviewRequested();
}

} // namespace zv
