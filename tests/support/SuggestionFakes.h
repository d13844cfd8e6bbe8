#pragma once
// Replacement suggestions kept in a list the test can see.

#include "services/AutoDictionaryObserver.h"

namespace zv::test {

struct SuggestionBox final : ReplacementSuggestionSource {
    QList<std::pair<QString, QString>> stored;
    QList<std::pair<QString, QString>> resolved;

    QList<std::pair<QString, QString>> suggestions() override { return stored; }
    void resolveSuggestion(const QString& from, const QString& to) override {
        resolved.push_back({from, to});
        stored.removeAll(std::pair<QString, QString>{from, to});
    }
};

} // namespace zv::test
