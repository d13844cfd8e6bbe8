#pragma once
// The paste path's questions about the focused field and the running applications, answered by
// the field layer and the keyboard's secure-input state.

#include "paste/PasteTargets.h"

#include <memory>

namespace zv {

class FieldTextAccessor;
class InputState;

class FieldPasteTargets final : public PasteTargets {
public:
    // `fields` outlives this object; `input` may be absent (secure input then reads as off).
    FieldPasteTargets(FieldTextAccessor& fields, std::shared_ptr<InputState> input);

    bool secureTarget() const override;
    bool accessibilityTrusted() const override;
    std::optional<TextTargetVerdict> focusedTarget() const override;
    std::optional<TargetApplication> frontmostApplication() const override;
    bool isTerminated(const TargetApplication& application) const override;
    std::optional<TargetApplication> frontmostOtherApplication() const override;

private:
    FieldTextAccessor& fields_;
    std::shared_ptr<InputState> input_;
};

} // namespace zv
