#include "stores/TextModuleSyncRules.h"

namespace zv::detail_TextModuleSyncRules {

bool sameText(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace zv::detail_TextModuleSyncRules

namespace zv {

QString TextModuleSyncRules::toRaw(OpKind kind) {
    return kind == OpKind::upsert ? QStringLiteral("upsert") : QStringLiteral("delete");
}

std::optional<TextModuleSyncRules::OpKind> TextModuleSyncRules::opKindFromRaw(const QString& raw) {
    if (raw == QLatin1String("upsert"))
        return OpKind::upsert;
    if (raw == QLatin1String("delete"))
        return OpKind::remove;
    return std::nullopt;
}

QString TextModuleSyncRules::toRaw(ConflictReason reason) {
    switch (reason) {
    case ConflictReason::changedElsewhere:
        return QStringLiteral("changedElsewhere");
    case ConflictReason::deletedElsewhere:
        return QStringLiteral("deletedElsewhere");
    case ConflictReason::notDeletedChanged:
        return QStringLiteral("notDeletedChanged");
    case ConflictReason::nameTaken:
        return QStringLiteral("nameTaken");
    case ConflictReason::rejected:
        return QStringLiteral("rejected");
    }
    return {};
}

std::optional<TextModuleSyncRules::ConflictReason>
TextModuleSyncRules::conflictReasonFromRaw(const QString& raw) {
    for (ConflictReason r :
         {ConflictReason::changedElsewhere, ConflictReason::deletedElsewhere,
          ConflictReason::notDeletedChanged, ConflictReason::nameTaken, ConflictReason::rejected})
        if (toRaw(r) == raw)
            return r;
    return std::nullopt;
}

bool TextModuleSyncRules::sameContent(const TextModule& a, const TextModule& b) {
    using namespace detail_TextModuleSyncRules;
    if (a.isEnabled != b.isEnabled || a.schemaVersion != b.schemaVersion || !sameText(a.title, b.title) ||
        !sameText(a.bodySource, b.bodySource) || a.spokenAliases.size() != b.spokenAliases.size())
        return false;
    for (qsizetype i = 0; i < a.spokenAliases.size(); ++i)
        if (!sameText(a.spokenAliases[i], b.spokenAliases[i]))
            return false;
    return true;
}

TextModuleSyncRules::Resolution
TextModuleSyncRules::resolve(const TextModuleSentOp& sent, const std::optional<TextModulePendingOp>& latest,
                             const std::optional<TextModuleServerState>& server) {
    using namespace TextModuleServerStateCase;
    const TextModule& local = latest ? latest->module : sent.module;
    const OpKind latestKind = latest ? latest->kind : sent.kind;
    const bool changedSinceSent = latestKind == OpKind::upsert && !sameContent(local, sent.module);
    const Live* live = server ? std::get_if<Live>(&*server) : nullptr;
    const bool deleted = server && std::holds_alternative<Deleted>(*server);

    Resolution r;
    if (sent.kind == OpKind::remove || latestKind == OpKind::remove) {
        if (!live)
            return r;
        r.confirmed = live->module;
        if (sameContent(live->module, sent.module))
            r.pending = Requeue{OpKind::remove, live->module.revision, live->module};
        else
            r.conflict = TextModuleConflict{ConflictReason::notDeletedChanged, live->module};
        return r;
    }
    // An upsert sent, an upsert the latest intention.
    if (!live) {
        if (deleted && sent.baseRevision <= 0 && !changedSinceSent)
            return r;
        r.conflict = TextModuleConflict{ConflictReason::deletedElsewhere, local};
        return r;
    }
    r.confirmed = live->module;
    if (!sameContent(live->module, sent.module))
        r.conflict = TextModuleConflict{ConflictReason::changedElsewhere, local};
    else if (changedSinceSent)
        r.pending = Requeue{OpKind::upsert, live->module.revision, local};
    return r;
}

} // namespace zv
