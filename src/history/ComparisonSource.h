#pragma once
// Where the history gets the comparison transcripts that the speech service already made under a
// dictation's correlation id.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

struct ComparisonFetchEntry {
    std::optional<QString> routeKey, provider, model, text, liveProvider, textPre;
};

class ComparisonSource {
public:
    virtual ~ComparisonSource() = default;
    // `done` runs once, on the main queue.
    virtual void
    fetchComparison(const QString& corrID, const QString& token,
                    std::function<void(std::vector<ComparisonFetchEntry> entries, bool refused)> done) = 0;
};

} // namespace zv
