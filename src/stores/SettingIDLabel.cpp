// The names and sections of the settings, and their text form.

#include "stores/SettingID.h"

#include "models/ContentModule.h"

#include <QCoreApplication>

#include <iterator>

namespace zv {

namespace detail_SettingIDLabel {

struct Entry {
    SettingID::Case kind;
    const char* name;
    const char* title;
    const char* section;
};

using Case = SettingID::Case;

// Every case in declaration order; the four with a payload take their texts from it.
constexpr Entry kEntries[] = {
    {Case::primaryShortcut, "primaryShortcut", QT_TRANSLATE_NOOP("SettingID", "Primäres Kürzel"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::quickDictionaryShortcut, "quickDictionaryShortcut",
     QT_TRANSLATE_NOOP("SettingID", "Schnell ins Wörterbuch"), QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::assistantShortcut, "assistantShortcut", QT_TRANSLATE_NOOP("SettingID", "Assistent fragen"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::translationShortcut, "translationShortcut", QT_TRANSLATE_NOOP("SettingID", "Live-Übersetzung"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::notificationPosition, "notificationPosition",
     QT_TRANSLATE_NOOP("SettingID", "Position der Hinweise"), QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::appearanceMode, "appearanceMode", QT_TRANSLATE_NOOP("SettingID", "Erscheinungsbild"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::hideDockIcon, "hideDockIcon", QT_TRANSLATE_NOOP("SettingID", "Dock-Symbol ausblenden"),
     QT_TRANSLATE_NOOP("SettingID", "Start & Sichtbarkeit")},
    {Case::menuBarIconVisible, "menuBarIconVisible",
     QT_TRANSLATE_NOOP("SettingID", "Symbol in der Leiste ausblenden"),
     QT_TRANSLATE_NOOP("SettingID", "Start & Sichtbarkeit")},
    {Case::launchAtLogin, "launchAtLogin", QT_TRANSLATE_NOOP("SettingID", "Start bei Anmeldung"),
     QT_TRANSLATE_NOOP("SettingID", "Start & Sichtbarkeit")},
    {Case::directOutput, "directOutput", QT_TRANSLATE_NOOP("SettingID", "Ausgabeziel"),
     QT_TRANSLATE_NOOP("SettingID", "Diktat-Modus")},
    {Case::voiceEditCommands, "voiceEditCommands", QT_TRANSLATE_NOOP("SettingID", "Bearbeiten per Stimme"),
     QT_TRANSLATE_NOOP("SettingID", "Diktat-Modus")},
    {Case::dictationStartSound, "dictationStartSound",
     QT_TRANSLATE_NOOP("SettingID", "Töne bei Start und Ende"), QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::diktatKlang, "diktatKlang", QT_TRANSLATE_NOOP("SettingID", "Klang"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::appContextDetection, "appContextDetection",
     QT_TRANSLATE_NOOP("SettingID", "Erkennung programmspezifisch verbessern"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::pauseOtherAudioWhileDictating, "pauseOtherAudioWhileDictating",
     QT_TRANSLATE_NOOP("SettingID", "Andere Wiedergabe stummschalten"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::lowercaseOutput, "lowercaseOutput", QT_TRANSLATE_NOOP("SettingID", "Ausgabe in Kleinbuchstaben"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::transcriptRetention, "transcriptRetention",
     QT_TRANSLATE_NOOP("SettingID", "Lokale Datenaufbewahrung"),
     QT_TRANSLATE_NOOP("SettingID", "Daten und Privatsphäre")},
    {Case::fieldContextEnabled, "fieldContextEnabled",
     QT_TRANSLATE_NOOP("SettingID", "Text am Cursor mitverwenden"),
     QT_TRANSLATE_NOOP("SettingID", "Daten und Privatsphäre")},
    {Case::moduleMode, "moduleMode", QT_TRANSLATE_NOOP("SettingID", "Modus"),
     QT_TRANSLATE_NOOP("SettingID", "Modul-Einstellungen")},
    {Case::moduleContext, "moduleContext", nullptr, nullptr},
    {Case::moduleRetention, "moduleRetention", nullptr, nullptr},
    {Case::speechMikeEnabled, "speechMikeEnabled",
     QT_TRANSLATE_NOOP("SettingID", "Tasten steuern das Diktat"),
     QT_TRANSLATE_NOOP("SettingID", "Diktiermikrofon")},
    {Case::speechMikeMicRouting, "speechMikeMicRouting",
     QT_TRANSLATE_NOOP("SettingID", "Gerätetaste wählt das Gerät als Mikrofon"),
     QT_TRANSLATE_NOOP("SettingID", "Diktiermikrofon")},
    {Case::anchorShortcut, "anchorShortcut", QT_TRANSLATE_NOOP("SettingID", "Feld verankern oder lösen"),
     QT_TRANSLATE_NOOP("SettingID", "Verankerung")},
    {Case::nextFieldShortcut, "nextFieldShortcut", QT_TRANSLATE_NOOP("SettingID", "Nächstes Feld"),
     QT_TRANSLATE_NOOP("SettingID", "Verankerung")},
    {Case::previousFieldShortcut, "previousFieldShortcut", QT_TRANSLATE_NOOP("SettingID", "Vorheriges Feld"),
     QT_TRANSLATE_NOOP("SettingID", "Verankerung")},
    {Case::agentModusAktiv, "agentModusAktiv", QT_TRANSLATE_NOOP("SettingID", "Agent-Modus aktivieren"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentFertigMitteilungen, "agentFertigMitteilungen",
     QT_TRANSLATE_NOOP("SettingID", "Mitteilung, wenn ein Agent fertig ist"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentFreisprechen, "agentFreisprechen", QT_TRANSLATE_NOOP("SettingID", "Sprachmodus"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentVorleseUmfang, "agentVorleseUmfang", QT_TRANSLATE_NOOP("SettingID", "Vorlese-Umfang"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentHoerPause, "agentHoerPause", QT_TRANSLATE_NOOP("SettingID", "Pause bis zur Rückfrage"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentShortcut, "agentShortcut", QT_TRANSLATE_NOOP("SettingID", "Älteste offene Meldung öffnen"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentHoerWartezeit, "agentHoerWartezeit",
     QT_TRANSLATE_NOOP("SettingID", "Wartezeit nach dem Vorlesen"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentBedenkzeit, "agentBedenkzeit", QT_TRANSLATE_NOOP("SettingID", "Bedenkzeit nach „Warte“"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentStimme, "agentStimme", QT_TRANSLATE_NOOP("SettingID", "Stimme"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentPanelFolgtSpaces, "agentPanelFolgtSpaces",
     QT_TRANSLATE_NOOP("SettingID", "Panel folgt beim Wechsel der Arbeitsfläche"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::agentAutoPause, "agentAutoPause", QT_TRANSLATE_NOOP("SettingID", "Bei Anrufen pausieren"),
     QT_TRANSLATE_NOOP("SettingID", "Agent-Modus")},
    {Case::styleEnabled, "styleEnabled", nullptr, nullptr},
    {Case::styleOption, "styleOption", nullptr, nullptr},
    {Case::autoDictionaryLearning, "autoDictionaryLearning",
     QT_TRANSLATE_NOOP("SettingID", "Automatisch lernen"), QT_TRANSLATE_NOOP("SettingID", "Wörterbuch")},
    {Case::translationEnabled, "translationEnabled", QT_TRANSLATE_NOOP("SettingID", "Übersetzung aktiv"),
     QT_TRANSLATE_NOOP("SettingID", "Live-Übersetzung")},
    {Case::enhancementLevel, "enhancementLevel", QT_TRANSLATE_NOOP("SettingID", "Aufbereitungsstufe"),
     QT_TRANSLATE_NOOP("SettingID", "Veredelung")},
    {Case::quickTriggers, "quickTriggers", QT_TRANSLATE_NOOP("SettingID", "Weckwort"),
     QT_TRANSLATE_NOOP("SettingID", "Allgemein")},
    {Case::triggerMode, "triggerMode", QT_TRANSLATE_NOOP("SettingID", "Auslöse-Modus"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::secondaryShortcut, "secondaryShortcut", QT_TRANSLATE_NOOP("SettingID", "Zweites Kürzel"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::multilingual, "multilingual", QT_TRANSLATE_NOOP("SettingID", "Sprachwechsel mitten im Satz"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::testerSttEngine, "testerSttEngine", QT_TRANSLATE_NOOP("SettingID", "Engine"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::testerShadowCompare, "testerShadowCompare",
     QT_TRANSLATE_NOOP("SettingID", "Vergleichs-Transkript"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::spaceAfterInsert, "spaceAfterInsert",
     QT_TRANSLATE_NOOP("SettingID", "Leerzeichen nach dem Einfügen"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::testerKeepEngineMarks, "testerKeepEngineMarks",
     QT_TRANSLATE_NOOP("SettingID", "Automatik-Zeichen der Engine behalten"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::testerAnchorFocusReturn, "testerAnchorFocusReturn",
     QT_TRANSLATE_NOOP("SettingID", "Fokus nach verankertem Einfügen zurückgeben"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::disabledCommands, "disabledCommands", QT_TRANSLATE_NOOP("SettingID", "Diktierbefehle"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::removeFillerWords, "removeFillerWords",
     QT_TRANSLATE_NOOP("SettingID", "Füllwörter entfernen (deterministisch)"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::fillerWords, "fillerWords", QT_TRANSLATE_NOOP("SettingID", "Füllwörter"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::testerShowLiveAnnouncements, "testerShowLiveAnnouncements",
     QT_TRANSLATE_NOOP("SettingID", "Live-Ankündigungen ungefiltert zeigen"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::testerHistoryDetails, "testerHistoryDetails",
     QT_TRANSLATE_NOOP("SettingID", "Einträge aufklappen & Labor-Marker"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::historyFullText, "historyFullText",
     QT_TRANSLATE_NOOP("SettingID", "Komplettes Diktat in der Vorschau"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::liveTextPreview, "liveTextPreview", QT_TRANSLATE_NOOP("SettingID", "Live-Textvorschau"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::forceWelcomeBanner, "forceWelcomeBanner",
     QT_TRANSLATE_NOOP("SettingID", "Willkommens-Hero erzwingen"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::statusLabelMode, "statusLabelMode", QT_TRANSLATE_NOOP("SettingID", "Verarbeitungs-Label"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::statusLabelDelay, "statusLabelDelay", QT_TRANSLATE_NOOP("SettingID", "Schwelle"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::horizontalCloseCollapse, "horizontalCloseCollapse",
     QT_TRANSLATE_NOOP("SettingID", "Schließen: zur Notch-Mitte zusammenziehen"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::restoreClipboardAfterPaste, "restoreClipboardAfterPaste",
     QT_TRANSLATE_NOOP("SettingID", "Nach dem Einfügen wiederherstellen"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
    {Case::clipboardRestoreDelay, "clipboardRestoreDelay", QT_TRANSLATE_NOOP("SettingID", "Verzögerung"),
     QT_TRANSLATE_NOOP("SettingID", "Tester · intern")},
};

constexpr bool inDeclarationOrder() {
    for (size_t i = 0; i < std::size(kEntries); ++i)
        if (static_cast<size_t>(kEntries[i].kind) != i)
            return false;
    return std::size(kEntries) == static_cast<size_t>(Case::clipboardRestoreDelay) + 1;
}
static_assert(inDeclarationOrder());

QString tr(const char* text) {
    return QCoreApplication::translate("SettingID", text);
}

const Entry& entry(Case kind) {
    return kEntries[static_cast<size_t>(kind)];
}

QString groupName(StyleGroup group) {
    switch (group) {
    case StyleGroup::email:
        return tr(QT_TRANSLATE_NOOP("SettingID", "E-Mail"));
    case StyleGroup::messaging:
        return tr(QT_TRANSLATE_NOOP("SettingID", "Messenger privat"));
    case StyleGroup::work:
        return tr(QT_TRANSLATE_NOOP("SettingID", "Messenger beruflich"));
    case StyleGroup::coding:
        return tr(QT_TRANSLATE_NOOP("SettingID", "KI & Coding"));
    case StyleGroup::other:
        break;
    }
    return tr(QT_TRANSLATE_NOOP("SettingID", "Andere Programme"));
}

QString optionName(StyleOption option) {
    switch (option) {
    case StyleOption::letterFormat:
        return tr(QT_TRANSLATE_NOOP("SettingID", "Briefform"));
    case StyleOption::dropFinalPeriod:
        return tr(QT_TRANSLATE_NOOP("SettingID", "Schlusspunkt weglassen"));
    case StyleOption::fewerCommas:
        return tr(QT_TRANSLATE_NOOP("SettingID", "Weniger Kommas"));
    case StyleOption::lowercase:
        break;
    }
    return tr(QT_TRANSLATE_NOOP("SettingID", "Nur Kleinschreibung"));
}

} // namespace detail_SettingIDLabel

SettingID::DisplayLabel SettingID::displayLabel() const {
    using namespace detail_SettingIDLabel;
    const QString moduleSection = tr(QT_TRANSLATE_NOOP("SettingID", "Modul-Einstellungen"));
    switch (kind) {
    case Case::moduleContext:
    case Case::moduleRetention: {
        const QString* slug = std::get_if<QString>(&value);
        const ContentModule* module = slug ? ContentModule::find(*slug) : nullptr;
        const bool context = kind == Case::moduleContext;
        if (!module)
            return {context ? tr(QT_TRANSLATE_NOOP("SettingID", "Kontext"))
                            : tr(QT_TRANSLATE_NOOP("SettingID", "Aufbewahrung")),
                    moduleSection};
        const QString& title = context ? module->copy.contextRowTitle : module->copy.retentionRowTitle;
        return {QCoreApplication::translate("ContentModule", title.toUtf8().constData()),
                QCoreApplication::translate("ContentModule", module->displayName.toUtf8().constData())};
    }
    case Case::styleEnabled: {
        const auto* group = std::get_if<StyleGroup>(&value);
        return {group ? groupName(*group) : QString(), tr(QT_TRANSLATE_NOOP("SettingID", "Schreibstil"))};
    }
    case Case::styleOption: {
        const auto* pair = std::get_if<StylePair>(&value);
        if (!pair)
            return {};
        return {optionName(pair->option), groupName(pair->group)};
    }
    default:
        break;
    }
    const Entry& e = entry(kind);
    return {tr(e.title), tr(e.section)};
}

QString SettingID::toText() const {
    QString text = QString::fromLatin1(detail_SettingIDLabel::entry(kind).name);
    if (const auto* slug = std::get_if<QString>(&value))
        text += QLatin1Char(':') + *slug;
    else if (const auto* group = std::get_if<StyleGroup>(&value))
        text += QLatin1Char(':') + toRaw(*group);
    else if (const auto* pair = std::get_if<StylePair>(&value))
        text += QLatin1Char(':') + toRaw(pair->group) + QLatin1Char('/') + toRaw(pair->option);
    return text;
}

std::optional<SettingID> SettingID::fromText(QStringView text) {
    using namespace detail_SettingIDLabel;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QStringView name = colon < 0 ? text : text.left(colon);
    const QStringView payload = colon < 0 ? QStringView() : text.mid(colon + 1);
    for (const Entry& e : kEntries) {
        if (name != QLatin1String(e.name))
            continue;
        switch (e.kind) {
        case Case::moduleContext:
        case Case::moduleRetention:
            if (payload.isEmpty())
                return std::nullopt;
            return SettingID{e.kind, payload.toString()};
        case Case::styleEnabled:
            if (const auto group = fromRaw<StyleGroup>(payload))
                return styleEnabledOf(*group);
            return std::nullopt;
        case Case::styleOption: {
            const qsizetype slash = payload.indexOf(QLatin1Char('/'));
            const auto group = fromRaw<StyleGroup>(payload.left(slash < 0 ? 0 : slash));
            const auto option = fromRaw<StyleOption>(slash < 0 ? QStringView() : payload.mid(slash + 1));
            if (group && option)
                return styleOptionOf(*group, *option);
            return std::nullopt;
        }
        default:
            if (colon >= 0)
                return std::nullopt;
            return plain(e.kind);
        }
    }
    return std::nullopt;
}

} // namespace zv
