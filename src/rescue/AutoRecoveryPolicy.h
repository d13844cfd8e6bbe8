#pragma once
// Which kept recordings the controller transcribes again by itself, and when. A recording whose
// rescue failed for a passing reason (no network, a slow upload, a server error) waits here until
// the service has been reached again; then one is chosen at a time, the oldest first.

#include "base/Clock.h"
#include "diagnostics/TelemetryEvent.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zv {

struct AutoRecoveryPolicy {
    struct Ready {
        QString id;
        WallTime recordedAt;
        bool operator==(const Ready&) const = default;
    };
    struct Busy {
        bool operator==(const Busy&) const = default;
    };
    struct Gone {
        bool operator==(const Gone&) const = default;
    };
    using Availability = std::variant<Ready, Busy, Gone>;

    std::vector<QString> pending; // in the order noted, no duplicates
    // The service was reached after the last note and the last revocation.
    bool proven = false;

    // Whether a later attempt may succeed where this failure did.
    static bool retryExpected(const std::optional<TelemetryEvent::RescueFailure>& failure);

    bool isPending(const QString& url) const;
    // Keeps the recording for a later attempt when the failure may pass.
    void note(const QString& url, const std::optional<TelemetryEvent::RescueFailure>& failure);
    // The recording to try now (URL and dictation id): none unless proven, none while any kept
    // recording is busy; recordings that are gone are dropped on the way.
    std::optional<std::pair<QString, QString>>
    next(const std::function<Availability(const QString&)>& availability);
    void remove(const QString& url);

    bool operator==(const AutoRecoveryPolicy&) const = default;
};

} // namespace zv
