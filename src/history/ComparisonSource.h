#pragma once
// Where the history gets comparison transcripts from: the result poll of a comparison job it
// uploaded, and the results the speech service already made under a dictation's correlation id.

#include "history/ShadowCompareService.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace zv {

struct ComparisonFetchEntry {
    std::optional<QString> routeKey, provider, model, text, liveProvider, textPre;
};

class ComparisonSource {
public:
    using PollResult = std::expected<QString, ShadowCompareService::ShadowError>;
    virtual ~ComparisonSource() = default;
    // `done` runs once, on the main queue.
    virtual void pollComparisonResult(const QString& jobID, const QString& token,
                                      std::function<void(PollResult)> done) = 0;
    virtual void
    fetchComparison(const QString& corrID, const QString& token,
                    std::function<void(std::vector<ComparisonFetchEntry> entries, bool refused)> done) = 0;
};

} // namespace zv
