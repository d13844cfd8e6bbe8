#pragma once
// A curated per-application or per-site rule that switches voice edit commands off or on, forces or
// forbids the way phrase commands set the selection, and withdraws direct insertion while the user
// speaks. The raw strings are kept exactly as received; the typed views read only the listed
// values (exact, case-sensitive) and give no value for anything else, which means "no override".

#include "editing/EditTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class EditCommandsOverride { on, off };
enum class SelectionPathOverride { ax, synthesis, off };
enum class DirectInsertOverride { on, off, forceCollect };

struct EditOverrideRule {
    std::optional<QString> bundleId;
    std::optional<QString> host; // the host itself and every subdomain of it
    std::optional<QString> editCommandsRaw;
    std::optional<QString> selectionPathRaw;
    std::optional<QString> directInsertRaw;
    bool operator==(const EditOverrideRule&) const = default;

    std::optional<EditCommandsOverride> editCommands() const;
    std::optional<SelectionPathOverride> selectionPath() const;
    std::optional<DirectInsertOverride> directInsert() const;

    // Whether the rule applies to the target (bundle identifier exact; host case-insensitive,
    // equal or a subdomain). A rule naming neither never applies.
    bool matches(const EditTarget& target) const;
    // Whether direct insertion while speaking stays allowed under this rule.
    bool permitsDirectInsert() const;
};

// The overrides document: {"overrides":[rule, ...]}. Elements that are not objects are dropped,
// fields of another type than string are absent; a missing or non-array "overrides" reads as an
// empty list. Nothing when the bytes are not JSON or the top level is not an object.
std::optional<QList<EditOverrideRule>> parseEditOverrides(const QByteArray& document);

} // namespace zv
