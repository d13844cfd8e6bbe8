#include "models/VoiceCommandReference.h"

namespace zv::VoiceCommandReference {

namespace detail_VoiceCommandReference {

void addRow(std::vector<SymbolRow>& rows, const QString& symbol, const QStringList& phrases) {
    if (phrases.isEmpty())
        return;
    for (auto& row : rows) {
        if (row.symbol == symbol) {
            row.phrases += phrases;
            return;
        }
    }
    rows.push_back({symbol, phrases});
}

bool opensPair(const QString& phrase) {
    return phrase.endsWith(u" auf") || phrase.endsWith(u" unten") || phrase.startsWith(u"open ");
}

} // namespace detail_VoiceCommandReference

std::vector<EditRow> editRows(bool includeSelectionCommands) {
    std::vector<EditRow> rows;
    for (const auto& command : EditCommandSpec::all()) {
        if (!includeSelectionCommands && isSelectionCommand(command.action))
            continue;
        // The enumeration lists the text-changing actions first.
        const EditPurpose purpose = command.action <= EditCommandAction::capitalizeSelection
                                        ? EditPurpose::text
                                        : EditPurpose::cursor;
        rows.push_back(
            {command.action, purpose, command.phrasesDE, command.phrasesEN, command.takesArgument});
    }
    return rows;
}

std::vector<SymbolGroup> symbolGroups(bool english) {
    using detail_VoiceCommandReference::addRow;
    std::vector<SymbolGroup> groups;
    for (const auto& group : DictationCommandGroup::all()) {
        std::vector<SymbolRow> rows;
        for (const auto& command : group.commands) {
            const QStringList& phrases = english ? command.phrasesEN : command.phrases;
            const QStringList parts = command.symbol.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() == 2) {
                QStringList opening;
                QStringList closing;
                for (const auto& phrase : phrases)
                    (detail_VoiceCommandReference::opensPair(phrase) ? opening : closing).append(phrase);
                addRow(rows, parts[0], opening);
                addRow(rows, parts[1], closing);
            } else {
                addRow(rows, command.symbol, phrases);
            }
        }
        if (!rows.empty())
            groups.push_back({group.category, std::move(rows)});
    }
    return groups;
}

} // namespace zv::VoiceCommandReference
