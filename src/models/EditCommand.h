#pragma once
// Voice edit commands: the fixed catalogue, the comparable form of a transcript and the parser
// that recognises a command in it.

#include "models/RawValue.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zv {

enum class EditCommandAction {
    undo,
    scratchThat,
    deleteSelection,
    allCapsSelection,
    lowercaseSelection,
    capitalizeSelection,
    selectLastInsert,
    goToParagraphEnd,
    goToParagraphStart,
    goToLineEnd,
    goToLineStart,
    addToDictionary,
    selectPhrase,
    insertBeforePhrase,
    insertAfterPhrase,
};

QString toRaw(EditCommandAction action);
template <> struct RawCases<EditCommandAction> {
    using A = EditCommandAction;
    static constexpr std::array all{A::undo,
                                    A::scratchThat,
                                    A::deleteSelection,
                                    A::allCapsSelection,
                                    A::lowercaseSelection,
                                    A::capitalizeSelection,
                                    A::selectLastInsert,
                                    A::goToParagraphEnd,
                                    A::goToParagraphStart,
                                    A::goToLineEnd,
                                    A::goToLineStart,
                                    A::addToDictionary,
                                    A::selectPhrase,
                                    A::insertBeforePhrase,
                                    A::insertAfterPhrase};
};

// The commands that act on a selection; callers switch them on or off per call.
bool isSelectionCommand(EditCommandAction action);

// The voice edit actions that change the field: every action but adding to the dictionary. The
// live delivery runs these itself and hands on only the others.
const std::set<EditCommandAction>& fieldEditActions();

struct EditCommandSpec {
    EditCommandAction action;
    QStringList phrasesDE;
    QStringList phrasesEN;
    QStringList mishearingsDE;
    QStringList mishearingsEN;
    bool takesArgument = false;

    bool operator==(const EditCommandSpec&) const = default;

    // In matching order: the first entry that matches wins.
    static const std::vector<EditCommandSpec>& all();

    // NFC, lower case, non-alphanumerics trimmed at both ends, white-space runs collapsed to one space.
    static QString normalize(const QString& text);
    // Which phrase sets a language code turns on: {german, english}.
    static std::pair<bool, bool> languageFlags(const QString& languageCode);
    // Command phrases the speech service should learn to recognise.
    static QStringList vocabularyPhrases(const QString& languageCode, bool includeSelectionCommands);
    // The catalogue phrase (edit or punctuation command) a word or phrase equals, as written there.
    static std::optional<QString> lookup(const QString& wordOrPhrase);
};

struct EditCommandMatch {
    EditCommandAction action;
    std::optional<QString> argument; // only for commands that take one

    bool operator==(const EditCommandMatch&) const = default;
};

struct EditCommandRequest {
    EditCommandAction action;
    QStringList arguments;

    bool operator==(const EditCommandRequest&) const = default;

    static constexpr int maxArgumentWords = 5;

    static std::optional<EditCommandMatch> parse(const QString& transcript, bool german, bool english,
                                                 bool includeSelectionCommands);
};

} // namespace zv
