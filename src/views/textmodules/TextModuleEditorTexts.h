#pragma once
// The texts of the text-module editor and library: the German message for a naming-rule code, for
// a body that does not parse (with its line), for a refused save, copy or delete, the kind line
// under a field, and the checks of a body made while it is typed. Pure; looked up in the
// translation table under their German wording.

#include "stores/TextModuleRules.h"
#include "stores/TextModuleStore.h"

#include <QString>

#include <optional>

namespace zv::TextModuleEditorTexts {

// The message for a naming-rule code of the module rules; none for every other code.
std::optional<QString> nameRuleMessage(const QString& code);
// The message for a name whose match key is empty (only punctuation or symbols).
QString nameWithoutLettersMessage();
// 1 plus the line feeds among the first `position` scalars of `body`.
qsizetype lineNumber(const QString& body, qsizetype position);
// The start of the field left open at `position`: up to the first line feed or "|", trimmed, at
// most 40 characters; none when nothing is left.
std::optional<QString> unclosedFieldExcerpt(const QString& body, qsizetype position);
QString parseErrorMessage(TextModuleRules::ParseError error, qsizetype position, const QString& body);
// "Sprungfeld", "Auswahl" or "Auswahl, vorgewählt <option>".
QString fieldKindLine(const TextModuleField& field);
QString editErrorMessage(const TextModuleEditError& error);
// "Diesen Namen trägt schon „<title>“."
QString nameTakenHint(const QString& title);

// The body's message while it is typed: none for a blank body, then size, the private-use
// character, and the first parse error.
// `parsed`, when given, is the body's parse (saves a second one).
std::optional<QString>
bodyIssue(const QString& body,
          const std::expected<TextModuleDocument, TextModuleRules::ParseFailure>* parsed = nullptr);

// The editor's fixed texts.
QString deletedMeanwhileText();
QString changedElsewhereOverwriteText();
QString storageText();

} // namespace zv::TextModuleEditorTexts
