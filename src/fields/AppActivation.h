#pragma once
// Bringing an application to the front and waiting until it is there.

#include "fields/FieldTextAccessor.h"
#include "fields/Interruption.h"

#include <functional>
#include <optional>

namespace zv {

// The front application when it runs and is not this process.
std::optional<RunningApplication> frontmostOtherApplication(FieldTextAccessor& fx);
std::optional<RunningApplication> chooseApplication(FieldTextAccessor& fx,
                                                    std::optional<RunningApplication> preferred,
                                                    bool usePreferred,
                                                    std::optional<RunningApplication> fallback);
// Asks the system to bring `app` to the front.
void activateApplication(FieldTextAccessor& fx, const RunningApplication& app);
// True when `app` is or becomes frontmost within `limit`. The gate (when given) and the
// interruption (when given) are asked once, before activating.
Task<bool> activateAndWait(FieldTextAccessor& fx, RunningApplication app, Duration limit,
                           std::function<bool()> gate = {}, std::shared_ptr<Interruption> interruption = {});
// Frontmost now and still 50 ms later.
Task<bool> staysFrontmost(FieldTextAccessor& fx, RunningApplication app);

} // namespace zv
