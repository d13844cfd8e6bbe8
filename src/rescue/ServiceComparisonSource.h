#pragma once
// The history's comparison transcripts from the service: job results through the comparison
// service, results made under a correlation id through the rescue code's fetch (looked up when
// asked, since it starts later).

#include "history/ComparisonSource.h"

#include <memory>

namespace zv {

class ServiceComparisonSource final : public ComparisonSource {
public:
    explicit ServiceComparisonSource(std::weak_ptr<ShadowCompareService> comparison);

    void pollComparisonResult(const QString& jobID, const QString& token,
                              std::function<void(PollResult)> done) override;
    void fetchComparison(
        const QString& corrID, const QString& token,
        std::function<void(std::vector<ComparisonFetchEntry> entries, bool refused)> done) override;

private:
    const std::weak_ptr<ShadowCompareService> comparison_;
};

} // namespace zv
