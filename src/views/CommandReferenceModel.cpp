#include "views/CommandReferenceModel.h"

#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QVariantList>

namespace zv {

namespace detail_CommandReferenceModel {

QString tr(const char* text) {
    return QCoreApplication::translate("ZVCommandList", text);
}

QString categoryHeading(DictationCommandCategory category) {
    switch (category) {
    case DictationCommandCategory::satzzeichen:
        return QCoreApplication::translate("ZVCommandList", "Satzzeichen");
    case DictationCommandCategory::striche:
        return QCoreApplication::translate("ZVCommandList", "Striche");
    case DictationCommandCategory::klammern:
        return QCoreApplication::translate("ZVCommandList", "Klammern und Anführungen");
    case DictationCommandCategory::symbole:
        return QCoreApplication::translate("ZVCommandList", "Symbole");
    case DictationCommandCategory::umbruch:
        return QCoreApplication::translate("ZVCommandList", "Umbruch und Leerraum");
    }
    return {};
}

QString run(const QString& text, const QColor& color, bool light) {
    return QStringLiteral("<span style=\"color:%1;font-weight:%2\">%3</span>")
        .arg(color.name(QColor::HexArgb), light ? QStringLiteral("300") : QStringLiteral("400"),
             text.toHtmlEscaped());
}

QVariantMap entry(const QString& phrase, const QString& effect, bool dimmed) {
    return {{QStringLiteral("phrase"), phrase},
            {QStringLiteral("effect"), effect},
            {QStringLiteral("dimmed"), dimmed}};
}

} // namespace detail_CommandReferenceModel

QString editCommandEffect(EditCommandAction action) {
    using detail_CommandReferenceModel::tr;
    switch (action) {
    case EditCommandAction::undo:
        return QCoreApplication::translate("ZVCommandList", "nimmt die letzte Änderung zurück");
    case EditCommandAction::scratchThat:
        return QCoreApplication::translate("ZVCommandList", "verwirft das letzte Diktat");
    case EditCommandAction::deleteSelection:
        return QCoreApplication::translate("ZVCommandList", "löscht die Auswahl");
    case EditCommandAction::allCapsSelection:
        return QCoreApplication::translate("ZVCommandList", "schreibt die Auswahl groß");
    case EditCommandAction::lowercaseSelection:
        return QCoreApplication::translate("ZVCommandList", "schreibt die Auswahl klein");
    case EditCommandAction::capitalizeSelection:
        return QCoreApplication::translate("ZVCommandList", "schreibt den Anfang groß");
    case EditCommandAction::selectLastInsert:
        return QCoreApplication::translate("ZVCommandList", "markiert das letzte Diktat");
    case EditCommandAction::goToParagraphEnd:
        return QCoreApplication::translate("ZVCommandList", "springt ans Absatzende");
    case EditCommandAction::goToParagraphStart:
        return QCoreApplication::translate("ZVCommandList", "springt zum Absatzanfang");
    case EditCommandAction::goToLineEnd:
        return QCoreApplication::translate("ZVCommandList", "springt ans Zeilenende");
    case EditCommandAction::goToLineStart:
        return QCoreApplication::translate("ZVCommandList", "springt zum Zeilenanfang");
    case EditCommandAction::addToDictionary:
        return QCoreApplication::translate("ZVCommandList", "nimmt das Wort ins Wörterbuch");
    case EditCommandAction::selectPhrase:
        return QCoreApplication::translate("ZVCommandList", "markiert die genannte Stelle");
    case EditCommandAction::insertBeforePhrase:
        return QCoreApplication::translate("ZVCommandList", "setzt den Cursor vor die genannte Stelle");
    case EditCommandAction::insertAfterPhrase:
        return QCoreApplication::translate("ZVCommandList", "setzt den Cursor hinter die genannte Stelle");
    }
    return {};
}

QString commandPhraseText(const QStringList& phrases, bool takesArgument, bool english,
                          const QColor& secondary) {
    using detail_CommandReferenceModel::run;
    const QString open = english ? QStringLiteral("\u201C") : QStringLiteral("\u201E");
    const QString close = english ? QStringLiteral("\u201D") : QStringLiteral("\u201C");
    QString text;
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        if (i > 0) {
            const QString separator = i == phrases.size() - 1
                                          ? QLatin1Char(' ') +
                                                QCoreApplication::translate("ZVCommandList", "oder") +
                                                QLatin1Char(' ')
                                          : QStringLiteral(", ");
            text += run(separator, secondary, true);
        }
        text += run(open, secondary, false);
        text += (phrases[i] + (takesArgument ? QStringLiteral(" \u2026") : QString())).toHtmlEscaped();
        text += run(close, secondary, false);
    }
    return text;
}

bool commandLanguageIsEnglish(bool translationEnabled, const QString& translationSource,
                              const QString& mainLanguage) {
    return EditCommandSpec::languageFlags(translationEnabled ? translationSource : mainLanguage).second;
}

CommandReferenceModel::CommandReferenceModel(SettingsStore& settings) : settings_(settings) {
    for (const auto signal : {&SettingsStore::voiceEditCommandsChanged, &SettingsStore::directOutputChanged,
                              &SettingsStore::translationEnabledChanged, &SettingsStore::mainLanguageChanged,
                              &SettingsStore::translationSourceLanguageChanged}) {
        connect(&settings_, signal, this, [this] {
            ++revision_;
            Q_EMIT changed();
        });
    }
}

bool CommandReferenceModel::activeIsEnglish() const {
    return commandLanguageIsEnglish(settings_.translationEnabled(),
                                    settings_.effectiveTranslationSourceLanguage(), settings_.mainLanguage());
}

QVariantMap CommandReferenceModel::content(bool showsOtherLanguage, const QColor& secondary, int) const {
    using detail_CommandReferenceModel::entry;
    using detail_CommandReferenceModel::tr;
    const bool english = activeIsEnglish() != showsOtherLanguage;
    const QString linkText = english ? QCoreApplication::translate("ZVCommandList", "Auf Deutsch anzeigen")
                                     : QCoreApplication::translate("ZVCommandList", "Auf Englisch anzeigen");

    QVariantList pairs;
    QVariantList pair;
    for (const auto& group : VoiceCommandReference::symbolGroups(english)) {
        QVariantList rows;
        for (const auto& row : group.rows) {
            rows.push_back(QVariantMap{
                {QStringLiteral("symbol"), row.symbol},
                {QStringLiteral("phrase"), commandPhraseText(row.phrases, false, english, secondary)}});
        }
        pair.push_back(QVariantMap{
            {QStringLiteral("heading"), detail_CommandReferenceModel::categoryHeading(group.category)},
            {QStringLiteral("rows"), rows}});
        if (pair.size() == 2) {
            pairs.push_back(pair);
            pair.clear();
        }
    }
    if (!pair.isEmpty())
        pairs.push_back(pair);

    const QString suffix = english ? QStringLiteral("spelled out") : QStringLiteral("ausgeschrieben");
    const QString lead = english ? QStringLiteral("text block") : QStringLiteral("textbaustein");

    QVariantList textEntries;
    QVariantList cursorEntries;
    const bool editing = settings_.voiceEditCommands();
    if (editing) {
        for (const auto& row : VoiceCommandReference::editRows(settings_.directOutput())) {
            const QStringList& phrases = english ? row.phrasesEN : row.phrasesDE;
            if (phrases.isEmpty())
                continue;
            const QVariantMap e =
                entry(commandPhraseText(phrases, row.takesArgument, english, secondary),
                      editCommandEffect(row.action), row.takesArgument && settings_.translationEnabled());
            (row.purpose == VoiceCommandReference::EditPurpose::text ? textEntries : cursorEntries)
                .push_back(e);
        }
    }
    const QVariantList textModuleRows{
        entry(commandPhraseText({lead}, true, english, secondary),
              QCoreApplication::translate("ZVCommandList", "fügt den Textbaustein mit diesem Namen ein"),
              false),
        entry(commandPhraseText({lead + QStringLiteral(" \u2026 ") + suffix}, false, english, secondary),
              QCoreApplication::translate("ZVCommandList", "schreibt die Worte als Text"), false)};

    return {{QStringLiteral("english"), english},
            {QStringLiteral("linkText"), linkText},
            {QStringLiteral("linkMarkdown"),
             QStringLiteral("[") + linkText + QStringLiteral("](zvaction://sprache)")},
            {QStringLiteral("symbolPairs"), pairs},
            {QStringLiteral("literalPhrase"),
             commandPhraseText({QStringLiteral("\u2026 ") + suffix}, false, english, secondary)},
            {QStringLiteral("showsEdit"), editing},
            {QStringLiteral("textEntries"), textEntries},
            {QStringLiteral("cursorEntries"), cursorEntries},
            {QStringLiteral("textModuleRows"), textModuleRows},
            {QStringLiteral("showsNote"), editing}};
}

} // namespace zv
