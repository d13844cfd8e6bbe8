#pragma once
// Spoken text-module commands: whether a piece of recognised text is a lead phrase followed by a
// module's name (a hit, a name no module has, a name several modules have, a request to write the
// words out, or a command heard without raw text), the spoken form of a module's command, and the
// lead words and names the speech stream is told to expect. Pure.

#include "paste/TextModuleCommand.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zv::TextModuleCommandRules {

// Match keys, German first; empty for a language that is neither German nor English.
QStringList leadPhrases(const QString& language);
QStringList literalSuffixes(const QString& language);

std::optional<TextModuleCommand> match(const std::optional<QString>& raw, const QString& delivered,
                                       const QString& language, const QList<TextModule>& modules);
bool startsWithLead(const QString& text, const QString& language);
QString literalText(const QString& text, int words);
QString notFoundQuery(const QString& text, int words);
std::optional<QString> leadWord(const QString& language);
std::optional<QString> spokenHint(const QString& language, const QString& name);

struct SpeechHints {
    QStringList leadWords;
    QStringList names; // at most 100
    bool operator==(const SpeechHints&) const = default;
};
SpeechHints speechHints(const QString& language, const QList<TextModule>& modules,
                        const std::function<std::optional<WallTime>(const QUuid&)>& lastUsed);

} // namespace zv::TextModuleCommandRules
