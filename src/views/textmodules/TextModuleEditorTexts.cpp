#include "views/textmodules/TextModuleEditorTexts.h"

#include "text/Characters.h"

#include <QCoreApplication>

namespace zv::detail_TextModuleEditorTexts {

QString tr(const char* source) {
    return QCoreApplication::translate("TextModuleEditor", source);
}

// The index in UTF-16 units after `scalars` scalars of `text`, or -1 when it has fewer.
qsizetype unitIndexAfterScalars(const QString& text, qsizetype scalars) {
    qsizetype i = 0;
    for (qsizetype n = 0; n < scalars; ++n) {
        if (i >= text.size())
            return -1;
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    }
    return i;
}

struct EditErrorText {
    QString operator()(const TextModuleEditErrorCase::Invalid& e) const {
        return TextModuleEditorTexts::nameRuleMessage(e.code).value_or(QCoreApplication::translate(
            "TextModuleEditor", "Der Textbaustein lässt sich so nicht speichern."));
    }
    QString operator()(const TextModuleEditErrorCase::NameTaken&) const {
        return QCoreApplication::translate("TextModuleEditor",
                                           "Diesen Namen trägt schon ein anderer Textbaustein.");
    }
    QString operator()(const TextModuleEditErrorCase::Limit&) const {
        return QCoreApplication::translate("TextModuleEditor", "Die Bibliothek ist voll.");
    }
    QString operator()(const TextModuleEditErrorCase::NotLoaded&) const {
        return QCoreApplication::translate("TextModuleEditor", "Textbausteine sind noch nicht geladen.");
    }
    QString operator()(const TextModuleEditErrorCase::ChangedSinceOpened&) const {
        return QCoreApplication::translate(
            "TextModuleEditor", "Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert.");
    }
    QString operator()(const TextModuleEditErrorCase::Storage&) const {
        return TextModuleEditorTexts::storageText();
    }
};

} // namespace zv::detail_TextModuleEditorTexts

namespace zv::TextModuleEditorTexts {

using detail_TextModuleEditorTexts::tr;

std::optional<QString> nameRuleMessage(const QString& code) {
    if (code == QLatin1String("schema_unsupported"))
        return QCoreApplication::translate("TextModuleEditor",
                                           "Dieser Textbaustein stammt aus einer neueren App-Version.");
    if (code == QLatin1String("title"))
        return QCoreApplication::translate("TextModuleEditor", "Der Name ist zu lang.");
    if (code == QLatin1String("too_many_aliases"))
        return QCoreApplication::translate("TextModuleEditor", "Höchstens fünf weitere Namen.");
    if (code == QLatin1String("alias"))
        return QCoreApplication::translate("TextModuleEditor", "Ein weiterer Name ist zu lang.");
    if (code == QLatin1String("reserved_name"))
        return QCoreApplication::translate("TextModuleEditor",
                                           "„Fertig“ und „Abbrechen“ gehen als Name nicht.");
    if (code == QLatin1String("literal_suffix"))
        return QCoreApplication::translate(
            "TextModuleEditor", "Ein Name darf nicht auf „ausgeschrieben“ oder „spelled out“ enden.");
    if (code == QLatin1String("duplicate_alias"))
        return QCoreApplication::translate("TextModuleEditor", "Zwei Namen sind gleich.");
    return std::nullopt;
}

QString nameWithoutLettersMessage() {
    return QCoreApplication::translate("TextModuleEditor", "Der Name braucht Buchstaben oder Ziffern.");
}

qsizetype lineNumber(const QString& body, qsizetype position) {
    qsizetype line = 1;
    qsizetype scalars = 0;
    for (qsizetype i = 0; i < body.size() && scalars < position; ++i) {
        if (body.at(i).isLowSurrogate() && i > 0 && body.at(i - 1).isHighSurrogate())
            continue;
        if (body.at(i) == QLatin1Char('\n'))
            ++line;
        ++scalars;
    }
    return line;
}

std::optional<QString> unclosedFieldExcerpt(const QString& body, qsizetype position) {
    const qsizetype start = detail_TextModuleEditorTexts::unitIndexAfterScalars(body, position + 2);
    if (start < 0)
        return std::nullopt;
    qsizetype end = start;
    while (end < body.size() && body.at(end) != QLatin1Char('\n') && body.at(end) != QLatin1Char('|'))
        ++end;
    const QString trimmed = TextModuleRules::trimmed(body.mid(start, end - start));
    if (trimmed.isEmpty())
        return std::nullopt;
    return chars::prefix(trimmed, 40).toString();
}

QString parseErrorMessage(TextModuleRules::ParseError error, qsizetype position, const QString& body) {
    using E = TextModuleRules::ParseError;
    const qsizetype line = lineNumber(body, position);
    const auto inLine = [line](const char* source) { return tr(source).arg(line); };
    switch (error) {
    case E::unexpectedClose:
        return inLine(QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: „]]“ ohne passendes „[[“."));
    case E::nestedField:
        return inLine(
            QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Ein Feld steht in einem anderen Feld."));
    case E::defaultWithoutChoice:
        return inLine(QT_TRANSLATE_NOOP("TextModuleEditor",
                                        "Zeile %1: Eine Vorwahl mit „*“ gibt es nur in einer Auswahl."));
    case E::emptyField:
        return inLine(QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Das Feld hat keine Bezeichnung."));
    case E::nameTooLong:
        return inLine(
            QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Eine Bezeichnung im Feld ist zu lang."));
    case E::tooManyOptions:
        return inLine(QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Die Auswahl hat zu viele Optionen."));
    case E::multipleDefaults:
        return inLine(
            QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Eine Auswahl hat höchstens eine Vorwahl."));
    case E::emptyOption:
        return inLine(QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Eine Option der Auswahl ist leer."));
    case E::duplicateOption:
        return inLine(
            QT_TRANSLATE_NOOP("TextModuleEditor", "Zeile %1: Zwei Optionen der Auswahl sind gleich."));
    case E::optionIsSessionCommand:
        return inLine(QT_TRANSLATE_NOOP(
            "TextModuleEditor",
            "Zeile %1: Eine Option heißt wie ein Sprachbefehl zum Ausfüllen. Bitte anders benennen."));
    case E::tooManyFields:
        return QCoreApplication::translate("TextModuleEditor", "Zu viele Felder in einem Textbaustein.");
    case E::unclosedField:
        if (const auto excerpt = unclosedFieldExcerpt(body, position))
            return QCoreApplication::translate(
                       "TextModuleEditor", "Das Feld „%1“ in Zeile %2 ist nicht geschlossen. Es fehlt „]]“.")
                .arg(*excerpt)
                .arg(line);
        return inLine(QT_TRANSLATE_NOOP("TextModuleEditor",
                                        "Ein Feld in Zeile %1 ist nicht geschlossen. Es fehlt „]]“."));
    }
    return QString();
}

QString fieldKindLine(const TextModuleField& field) {
    if (std::holds_alternative<TextModuleFieldCase::Jump>(field))
        return QCoreApplication::translate("TextModuleEditor", "Sprungfeld");
    const auto& choice = std::get<TextModuleFieldCase::Choice>(field);
    if (choice.defaultIndex && *choice.defaultIndex >= 0 && *choice.defaultIndex < choice.options.size())
        return QCoreApplication::translate("TextModuleEditor", "Auswahl, vorgewählt %1")
            .arg(choice.options.at(*choice.defaultIndex));
    return QCoreApplication::translate("TextModuleEditor", "Auswahl");
}

QString editErrorMessage(const TextModuleEditError& error) {
    return std::visit(detail_TextModuleEditorTexts::EditErrorText{}, error);
}

QString nameTakenHint(const QString& title) {
    return QCoreApplication::translate("TextModuleEditor", "Diesen Namen trägt schon „%1“.").arg(title);
}

std::optional<QString>
bodyIssue(const QString& body,
          const std::expected<TextModuleDocument, TextModuleRules::ParseFailure>* parsed) {
    if (TextModuleRules::trimmed(body).isEmpty())
        return std::nullopt;
    if (body.toUtf8().size() > TextModuleRules::kMaxBodyBytes ||
        chars::count(body) > TextModuleRules::kMaxBodyCharacters)
        return QCoreApplication::translate("TextModuleEditor", "Der Text ist zu lang.");
    if (TextModuleRules::containsPrivateUse(body))
        return QCoreApplication::translate("TextModuleEditor",
                                           "Der Text enthält ein Zeichen, das sich nicht speichern lässt.");
    if (parsed) {
        if (!*parsed)
            return parseErrorMessage(parsed->error().error, parsed->error().offset, body);
        return std::nullopt;
    }
    const auto own = TextModuleDocument::parse(body);
    if (!own)
        return parseErrorMessage(own.error().error, own.error().offset, body);
    return std::nullopt;
}

QString deletedMeanwhileText() {
    return QCoreApplication::translate("TextModuleEditor", "Dieser Textbaustein wurde inzwischen gelöscht.");
}

QString changedElsewhereOverwriteText() {
    return QCoreApplication::translate(
        "TextModuleEditor",
        "Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert. „Überschreiben“ "
        "ersetzt diese Fassung durch deine.");
}

QString storageText() {
    return QCoreApplication::translate(
        "TextModuleEditor", "Nicht gespeichert: Die Ablage auf diesem Computer ist nicht beschreibbar.");
}

} // namespace zv::TextModuleEditorTexts
