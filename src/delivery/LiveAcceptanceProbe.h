#pragma once
// Builds the probe that tells whether a live paste changed the focused field of a browser: the
// value before the paste is captured now, and each observation compares the value with it. Other
// applications get no probe; their fetch alone proves a paste.

#include "delivery/LiveDeliveryTypes.h"

#include <functional>
#include <optional>

namespace zv {

class FieldTextAccessor;

// `activityCount` answers the user's input counter, nothing when its owner is gone; any change
// between capture and observation makes the observation undetermined.
std::optional<live::AcceptanceProbe>
makeAcceptanceProbe(FieldTextAccessor& fields, const QString& text, const RunningApplication& app,
                    std::function<std::optional<std::int64_t>()> activityCount);

// The browsers whose fields answer a paste without fetching it in a way the fetch alone proves.
bool isAcceptanceProbedApplication(const QString& bundleId);

} // namespace zv
