// The service's answers to pushed text-module operations folded into the library (accepted,
// stale and refused), the conflicts they leave for the user, and the user's ways of settling a
// conflict: keep their own version, discard it, or delete the module anyway.

#include "stores/TextModuleStore.h"

#include "foundation/Scheduler.h"

#include <QCoreApplication>

namespace zv::detail_TextModuleStoreResults {

QString text(const char* source) {
    return QCoreApplication::translate("TextModuleStore", source);
}

} // namespace zv::detail_TextModuleStoreResults

namespace zv {

QString conflictText(TextModuleSyncRules::ConflictReason reason) {
    using namespace detail_TextModuleStoreResults;
    using Reason = TextModuleSyncRules::ConflictReason;
    switch (reason) {
    case Reason::changedElsewhere:
        return QCoreApplication::translate(
            "TextModuleStore",
            "Auf einem anderen Gerät geändert. Deine Änderung ist noch nicht gespeichert.");
    case Reason::deletedElsewhere:
        return QCoreApplication::translate(
            "TextModuleStore",
            "Auf einem anderen Gerät gelöscht. Deine Änderung ist noch nicht gespeichert.");
    case Reason::notDeletedChanged:
        return QCoreApplication::translate("TextModuleStore",
                                           "Auf einem anderen Gerät geändert und deshalb nicht gelöscht.");
    case Reason::nameTaken:
        return QCoreApplication::translate(
            "TextModuleStore", "Nicht gespeichert: Den Namen trägt schon ein anderer Textbaustein.");
    case Reason::rejected:
        return QCoreApplication::translate("TextModuleStore",
                                           "Nicht gespeichert: Diese Fassung wurde abgelehnt.");
    }
    return {};
}

void TextModuleStore::applyAcceptedUpsert(const TextModule& saved, const QUuid& id, const Sent& sent) {
    confirmed_[id] = saved;
    libraryRevision_.reset();
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    if (it->second.kind == TextModuleSyncRules::OpKind::upsert &&
        TextModuleSyncRules::sameContent(it->second.module, sent.module)) {
        pending_.erase(it);
        return;
    }
    // Changed or deleted after it was sent: the newer intention goes next, on the saved revision.
    it->second.baseRevision = saved.revision;
    it->second.sent.reset();
}

void TextModuleStore::applyAcceptedDelete(const QUuid& id, const Sent& sent) {
    confirmed_.erase(id);
    libraryRevision_.reset();
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    if (it->second.kind == TextModuleSyncRules::OpKind::upsert &&
        !TextModuleSyncRules::sameContent(it->second.module, sent.module)) {
        auto conflicts = conflicts_;
        conflicts[id] = Conflict{TextModuleSyncRules::ConflictReason::deletedElsewhere, it->second.module};
        setConflicts(std::move(conflicts));
    }
    pending_.erase(id);
}

void TextModuleStore::applyServerResult(const TextModuleStaleError& error, const Sent& sent,
                                        const QUuid& id) {
    const auto it = pending_.find(id);
    const std::optional<Pending> latest = it == pending_.end() ? std::nullopt : std::optional(it->second);
    const TextModuleSyncRules::Resolution r = TextModuleSyncRules::resolve(sent, latest, error.current);
    libraryRevision_.reset();
    if (r.confirmed)
        confirmed_[id] = *r.confirmed;
    else
        confirmed_.erase(id);
    if (r.pending)
        pending_[id] = Pending{r.pending->kind, r.pending->base, r.pending->module, std::nullopt};
    else
        pending_.erase(id);
    if (r.conflict) {
        auto conflicts = conflicts_;
        conflicts[id] = *r.conflict;
        setConflicts(std::move(conflicts));
    }
}

void TextModuleStore::applyRejection(const QString& code, const Sent& sent, const QUuid& id) {
    using Reason = TextModuleSyncRules::ConflictReason;
    std::optional<Pending> removed;
    if (const auto it = pending_.find(id); it != pending_.end()) {
        removed = it->second;
        pending_.erase(it);
    }
    auto conflicts = conflicts_;
    if (removed && removed->kind == TextModuleSyncRules::OpKind::remove) {
        if (sent.kind == TextModuleSyncRules::OpKind::remove) {
            // The delete itself was refused: sent again it would be refused again, so the user
            // settles it (the module stays as the service has it).
            conflicts[id] = Conflict{Reason::rejected, removed->module};
            setConflicts(std::move(conflicts));
            return;
        }
        // Deleted after a refused save: the delete stays, unless the module never existed there.
        if (sent.baseRevision > 0)
            pending_[id] = Pending{TextModuleSyncRules::OpKind::remove, sent.baseRevision, removed->module,
                                   std::nullopt};
        return;
    }
    const TextModule local = removed ? removed->module : sent.module;
    conflicts[id] = Conflict{
        code == QLatin1String("text_module_name_conflict") ? Reason::nameTaken : Reason::rejected, local};
    setConflicts(std::move(conflicts));
}

TextModuleStore::EditResult TextModuleStore::keepMine(const QUuid& id) {
    const auto conflict = conflicts_.find(id);
    if (conflict == conflicts_.end())
        return std::unexpected(TextModuleEditErrorCase::NotLoaded{});
    const TextModule local = conflict->second.local;
    EditResult result;
    if (const auto c = confirmed_.find(id); c != confirmed_.end()) {
        // The service still has the module: the user's version overwrites it.
        TextModule mine = local;
        mine.revision = c->second.revision;
        result = saveModule(mine);
    } else {
        // The service deleted it: the user's module lives on under a new id.
        const TextModule created =
            newModule(local.title, local.spokenAliases, local.bodySource, local.isEnabled);
        if (auto error = validateEdit(created, true))
            return std::unexpected(*error);
        result = stageUpsert(created, 0);
    }
    if (result)
        discardConflict(id);
    return result;
}

bool TextModuleStore::discardConflict(const QUuid& id) {
    const auto it = conflicts_.find(id);
    if (it == conflicts_.end())
        return true;
    const Conflict kept = it->second;
    conflicts_.erase(it);
    if (!saveSnapshot()) {
        conflicts_[id] = kept;
        return false;
    }
    Q_EMIT conflictsChanged();
    rebuildModules();
    return true;
}

} // namespace zv
