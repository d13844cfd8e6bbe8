#pragma once
// Builds the probe that tells whether a live paste changed the focused field of a browser: the
// value before the paste is captured now, and each observation compares the value with it. Other
// applications get no probe; their fetch alone proves a paste.

#include "delivery/LiveDeliveryTypes.h"

#include <memory>
#include <optional>

namespace zv {

class FieldTextAccessor;

// The user's input counter: key presses and clicks so far, none when its owner is gone.
class InputActivity {
public:
    virtual ~InputActivity() = default;
    virtual std::optional<std::int64_t> count() const = 0;
};

// Any change of `activity` between capture and observation makes the observation undetermined.
std::shared_ptr<live::AcceptanceProbe> makeAcceptanceProbe(FieldTextAccessor& fields, const QString& text,
                                                           const RunningApplication& app,
                                                           std::shared_ptr<const InputActivity> activity);

} // namespace zv
