#pragma once
// The history store's private state as tests observe it, and its revalidation started by hand.

#include "history/HistoryStore.h"

namespace zv::test {

struct HistoryStoreProbe {
    // The row the store keeps for an entry; none when it holds no row for it.
    static HistoryStore::Row row(const HistoryStore& s, const QString& id) { return s.modelByID_.value(id); }
    static int pendingCleanupRetries(const HistoryStore& s) { return s.pendingCleanupRetries_; }
    static const QSet<QString>& unconfirmedSources(const HistoryStore& s) { return s.unconfirmedSources_; }
    // Entries the database refused or whose audio is held in memory.
    static int heldEntries(const HistoryStore& s) { return int(s.heldEntries_.size()); }
    static ComparisonSource* comparisonSource(const HistoryStore& s) { return s.comparisonSource_; }
    // Clears the storage notice once the remembered sources are gone, as a stored entry does.
    static void revalidateUnconfirmedSources(HistoryStore& s) { s.scope_.start(s.runRevalidate()); }
};

} // namespace zv::test
