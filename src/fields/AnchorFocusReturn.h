#pragma once
// Where the user was before a delivery into an anchored field brought that field's application
// forward, and the way back there afterwards: the same application in front, the same window
// and field focused, given up as soon as the user clicks. Main thread only.

#include "fields/FieldTextAccessor.h"
#include "fields/Interruption.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AnchorFocusReturn : public std::enable_shared_from_this<AnchorFocusReturn> {
public:
    enum class Outcome {
        returned,
        input,
        gone,
        interrupted,
        unreadable,
        notFront,
        otherWindow,
        otherField,
        pasteOpen
    };
    static QString toRaw(Outcome outcome);

    // The front application with its focused window and field; nothing when no other
    // application is in front.
    static Task<std::shared_ptr<AnchorFocusReturn>> capture(FieldTextAccessor* fx);

    // `ownerEpoch` answers the owner's delivery epoch, or nothing once the owner is gone; the
    // return gives up when it differs from `epoch` or when `revoked` is raised.
    Task<Outcome> run(std::shared_ptr<Interruption> revoked,
                      std::function<std::optional<std::uint64_t>()> ownerEpoch, std::uint64_t epoch);

    AnchorFocusReturn(FieldTextAccessor& fx, RunningApplication app, std::optional<AXElement> window,
                      std::optional<AXElement> field, std::uint32_t clicks);

    const RunningApplication& app() const { return app_; }
    const std::optional<AXElement>& window() const { return window_; }
    const std::optional<AXElement>& field() const { return field_; }
    std::uint32_t clicks() const { return clicks_; }

private:
    FieldTextAccessor& fx_;
    const RunningApplication app_;
    const std::optional<AXElement> window_;
    const std::optional<AXElement> field_;
    const std::uint32_t clicks_;
};

} // namespace zv
