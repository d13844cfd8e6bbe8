#pragma once
// The vocabulary of keeping the text-module library in step with the service, shared by the
// library's store, its snapshot file and the routes: operation kinds, conflict reasons, the
// service's view of one module, the operation records, and the one decision that is not
// mechanical: folding a stale answer for one module into its local state. Pure values.

#include "networking/TextModuleServerState.h"
#include "paste/TextModule.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

namespace TextModuleSyncRules {

enum class OpKind { upsert, remove };
// "upsert" and "delete".
QString toRaw(OpKind kind);
std::optional<OpKind> opKindFromRaw(const QString& raw);

enum class ConflictReason { changedElsewhere, deletedElsewhere, notDeletedChanged, nameTaken, rejected };
// The case names.
QString toRaw(ConflictReason reason);
std::optional<ConflictReason> conflictReasonFromRaw(const QString& raw);

} // namespace TextModuleSyncRules

// An operation exactly as it was last sent to the service.
struct TextModuleSentOp {
    TextModuleSyncRules::OpKind kind = TextModuleSyncRules::OpKind::upsert;
    int baseRevision = 0; // the service revision the operation expects
    TextModule module;    // for a delete: the last known version
    bool operator==(const TextModuleSentOp&) const = default;
};

// The newest local intention for one module, with the copy that is on its way.
struct TextModulePendingOp {
    TextModuleSyncRules::OpKind kind = TextModuleSyncRules::OpKind::upsert;
    int baseRevision = 0;
    TextModule module;
    std::optional<TextModuleSentOp> sent;
    bool operator==(const TextModulePendingOp&) const = default;
};

struct TextModuleConflict {
    TextModuleSyncRules::ConflictReason reason = TextModuleSyncRules::ConflictReason::changedElsewhere;
    TextModule local;
    bool operator==(const TextModuleConflict&) const = default;
};

namespace TextModuleSyncRules {

struct Requeue {
    OpKind kind = OpKind::upsert;
    int base = 0;
    TextModule module;
    bool operator==(const Requeue&) const = default;
};
struct Resolution {
    std::optional<TextModule> confirmed;
    std::optional<Requeue> pending;
    std::optional<TextModuleConflict> conflict;
    bool operator==(const Resolution&) const = default;
};

// Title, aliases (in order), body, switch and schema agree; texts compared in canonical form.
bool sameContent(const TextModule& a, const TextModule& b);
// A stale answer for the sent operation, given the module's latest pending entry and the state the
// answer reported.
Resolution resolve(const TextModuleSentOp& sent, const std::optional<TextModulePendingOp>& latest,
                   const std::optional<TextModuleServerState>& server);

} // namespace TextModuleSyncRules

} // namespace zv
