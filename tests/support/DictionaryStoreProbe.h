#pragma once
// The dictionary store's private state as tests observe it.

#include "stores/DictionaryStore.h"

namespace zv::test {

struct DictionaryStoreProbe {
    using Store = DictionaryStore;
    static bool isSyncing(const Store& s) { return s.isSyncing_; }
    static bool pendingSync(const Store& s) { return s.pendingSync_; }
    static bool supportsLearningSchema(const Store& s) { return s.supportsLearningSchema_; }
    static const std::optional<QString>& serverRevision(const Store& s) { return s.serverRevision_; }
    static const std::optional<qint64>& hydratedOwner(const Store& s) { return s.hydratedOwner_; }
    static const Store::Words& baseWords(const Store& s) { return s.baseWords_; }
    static const Store::Pairs& pendingEvictions(const Store& s) { return s.pendingEvictions_; }
    static const auto& unlearnedForms(const Store& s) { return s.unlearnedForms_; }
    static const auto& learningQueue(const Store& s) { return s.learningQueue_; }
    static const auto& heldCorrections(const Store& s) { return s.held_; }
    static const auto& appliedPairs(const Store& s) { return s.appliedPairs_; }
    static bool hasLearningTask(const Store& s) { return s.learningTask_ != nullptr; }
    static qint64 mutationGeneration(const Store& s) { return s.mutationGeneration_; }
    static qint64 learningGeneration(const Store& s) { return s.learningGeneration_; }
    // Started tasks of the store that have not ended (sync, owner binding, learning).
    static std::size_t runningTasks(const Store& s) {
        std::size_t n = s.scope_.runningCount() + (s.learningTask_ ? s.learningTask_->runningCount() : 0);
        for (const auto& retired : s.retiredLearningTasks_)
            n += retired->runningCount();
        return n;
    }
};

} // namespace zv::test
