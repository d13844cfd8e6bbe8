#pragma once
// The paste path's questions about the focused field, answered by the test: each answer is a hook
// the test sets. Untouched, every answer refuses, as a paste without a field layer must.

#include "paste/PasteTargets.h"

#include <functional>

namespace zv::test {

struct FakePasteTargets final : PasteTargets {
    std::function<bool()> secure = [] { return true; };
    std::function<bool()> trusted = [] { return false; };
    std::function<std::optional<TextTargetVerdict>()> focused = [] {
        return std::optional(TextTargetVerdict::notTextTarget);
    };
    std::function<std::optional<TargetApplication>()> frontmost = [] {
        return std::optional<TargetApplication>();
    };
    std::function<bool(const TargetApplication&)> terminated = [](const TargetApplication&) { return true; };
    std::function<std::optional<TargetApplication>()> frontmostOther = [] {
        return std::optional<TargetApplication>();
    };

    // A focused plain text field in the application `front` answers, all of it trusted.
    void letThrough(std::function<std::optional<TargetApplication>()> front) {
        secure = [] { return false; };
        trusted = [] { return true; };
        focused = [] { return std::optional(TextTargetVerdict::textTarget); };
        frontmost = front;
        terminated = [](const TargetApplication&) { return false; };
        frontmostOther = std::move(front);
    }

    bool secureTarget() const override { return secure(); }
    bool accessibilityTrusted() const override { return trusted(); }
    std::optional<TextTargetVerdict> focusedTarget() const override { return focused(); }
    std::optional<TargetApplication> frontmostApplication() const override { return frontmost(); }
    bool isTerminated(const TargetApplication& application) const override { return terminated(application); }
    std::optional<TargetApplication> frontmostOtherApplication() const override { return frontmostOther(); }
};

} // namespace zv::test
