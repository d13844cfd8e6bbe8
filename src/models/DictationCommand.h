#pragma once
// Spoken punctuation and symbol commands: the fixed catalogue the speech service turns into characters.

#include "models/RawValue.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace zv {

enum class DictationCommandCategory { satzzeichen, striche, klammern, symbole, umbruch };

QString toRaw(DictationCommandCategory category);
template <> struct RawCases<DictationCommandCategory> {
    static constexpr std::array all{DictationCommandCategory::satzzeichen, DictationCommandCategory::striche,
                                    DictationCommandCategory::klammern, DictationCommandCategory::symbole,
                                    DictationCommandCategory::umbruch};
};

struct DictationCommandSpec {
    QString id;            // stable identifier, kept in the settings' list of switched-off commands
    QString name;          // German display name
    QString symbol;        // as shown; a pair is "open close" separated by one space
    QStringList phrases;   // German spoken forms, lower case
    QStringList phrasesEN; // English spoken forms, lower case

    bool operator==(const DictationCommandSpec&) const = default;

    // Every command, groups in category order, commands in catalogue order.
    static const std::vector<DictationCommandSpec>& all();
    // German phrases then English phrases of each switched-off command, in catalogue order.
    static QStringList disabledPhrases(const QSet<QString>& disabledIds);
};

struct DictationCommandGroup {
    DictationCommandCategory category;
    std::vector<DictationCommandSpec> commands;

    bool operator==(const DictationCommandGroup&) const = default;

    static const std::vector<DictationCommandGroup>& all();
};

} // namespace zv
