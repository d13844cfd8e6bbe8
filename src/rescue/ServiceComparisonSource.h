#pragma once
// The history's comparison transcripts that the service made under a correlation id, through
// the rescue code's fetch (looked up when asked, since it starts later).

#include "history/ComparisonSource.h"

namespace zv {

class ServiceComparisonSource final : public ComparisonSource {
public:
    void fetchComparison(
        const QString& corrID, const QString& token,
        std::function<void(std::vector<ComparisonFetchEntry> entries, bool refused)> done) override;
};

} // namespace zv
