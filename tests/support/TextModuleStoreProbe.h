#pragma once
// The text-module store's sync state as tests observe it.

#include "stores/TextModuleStore.h"

namespace zv::test {

struct TextModuleStoreProbe {
    using Store = TextModuleStore;
    static const std::optional<qint64>& libraryRevision(const Store& s) { return s.libraryRevision_; }
    static const std::map<QUuid, TextModule>& confirmed(const Store& s) { return s.confirmed_; }
    static const std::map<QUuid, Store::Pending>& pending(const Store& s) { return s.pending_; }
    static const std::optional<qint64>& owner(const Store& s) { return s.owner_; }
    static bool isRefreshing(const Store& s) { return s.isRefreshing_; }
    static bool isSyncing(const Store& s) { return s.isSyncing_; }
    static bool isRetryScheduled(const Store& s) { return s.retryTask_.has_value(); }
    static bool isSyncScheduled(const Store& s) { return s.debounceTask_.has_value(); }
    static Duration retryDelay(const Store& s) { return s.retryDelay_; }
    static quint64 confirmEpoch(const Store& s) { return s.confirmEpoch_; }
    // Refreshes and pushes started and not yet finished (also those whose answers will be dropped).
    static std::size_t runningTasks(const Store& s) { return s.tasks_.runningCount(); }
};

} // namespace zv::test
