#pragma once
// The help tables of voice edit commands and spoken symbols, derived from the catalogues so that
// the help always agrees with what is recognised.

#include "models/DictationCommand.h"
#include "models/EditCommand.h"

#include <vector>

namespace zv::VoiceCommandReference {

enum class EditPurpose { text, cursor };

struct EditRow {
    EditCommandAction action;
    EditPurpose purpose;
    QStringList phrasesDE;
    QStringList phrasesEN;
    bool takesArgument = false;

    bool operator==(const EditRow&) const = default;
};

struct SymbolRow {
    QString symbol;
    QStringList phrases;

    bool operator==(const SymbolRow&) const = default;
};

struct SymbolGroup {
    DictationCommandCategory category;
    std::vector<SymbolRow> rows;

    bool operator==(const SymbolGroup&) const = default;
};

std::vector<EditRow> editRows(bool includeSelectionCommands);
std::vector<SymbolGroup> symbolGroups(bool english);

} // namespace zv::VoiceCommandReference
