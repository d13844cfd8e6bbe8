#include "rescue/ServiceComparisonSource.h"

#include "rescue/ShadowFetchService.h"

namespace zv {

void ServiceComparisonSource::fetchComparison(
    const QString& corrID, const QString& token,
    std::function<void(std::vector<ComparisonFetchEntry> entries, bool refused)> done) {
    ShadowFetchService* fetch = ShadowFetchService::shared();
    if (!fetch)
        return done({}, false);
    fetch->fetch(corrID, token, [done = std::move(done)](const ShadowFetchResult& result) {
        std::vector<ComparisonFetchEntry> entries;
        for (const ShadowEntry& e : result.entries.value_or(QList<ShadowEntry>()))
            entries.push_back({e.routeKey, e.provider, e.model, e.text, e.liveProvider, e.textPre});
        done(std::move(entries), result.unauthorized);
    });
}

} // namespace zv
