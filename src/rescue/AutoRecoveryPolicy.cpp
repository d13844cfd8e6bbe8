#include "rescue/AutoRecoveryPolicy.h"

#include <algorithm>

namespace zv {

bool AutoRecoveryPolicy::retryExpected(const std::optional<TelemetryEvent::RescueFailure>& failure) {
    using Cause = TelemetryEvent::RescueCause;
    if (!failure)
        return false;
    switch (failure->cause) {
    case Cause::network:
    case Cause::uploadTimeout:
        return true;
    case Cause::server:
        return failure->status && *failure->status >= 500;
    default:
        return false;
    }
}

bool AutoRecoveryPolicy::isPending(const QString& url) const {
    return std::find(pending.begin(), pending.end(), url) != pending.end();
}

void AutoRecoveryPolicy::note(const QString& url,
                              const std::optional<TelemetryEvent::RescueFailure>& failure) {
    if (!retryExpected(failure) || isPending(url))
        return;
    pending.push_back(url);
}

std::optional<std::pair<QString, QString>>
AutoRecoveryPolicy::next(const std::function<Availability(const QString&)>& availability) {
    if (!proven)
        return std::nullopt;
    std::optional<std::pair<QString, Ready>> best;
    bool busy = false;
    std::vector<QString> gone;
    for (const QString& url : pending) {
        const Availability a = availability(url);
        if (const auto* ready = std::get_if<Ready>(&a)) {
            if (!best || ready->recordedAt < best->second.recordedAt)
                best.emplace(url, *ready);
        } else if (std::holds_alternative<Busy>(a)) {
            busy = true;
        } else {
            gone.push_back(url);
        }
    }
    for (const QString& url : gone)
        remove(url);
    if (busy || !best)
        return std::nullopt;
    return std::pair(best->first, best->second.id);
}

void AutoRecoveryPolicy::remove(const QString& url) {
    std::erase(pending, url);
}

} // namespace zv
