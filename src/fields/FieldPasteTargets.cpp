#include "fields/FieldPasteTargets.h"

#include "fields/FieldTextAccessor.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"

namespace zv {

FieldPasteTargets::FieldPasteTargets(FieldTextAccessor& fields, std::shared_ptr<InputState> input)
    : fields_(fields), input_(std::move(input)) {}

bool FieldPasteTargets::accessibilityTrusted() const {
    return fields_.ax().isProcessTrusted();
}

// Without trust the focus cannot be read; secure input switched on is then the only sign. The
// secure check and the writable-target check right after it share one read of the focus: the
// delivery's read of the field just before, or the secure check's own.
bool FieldPasteTargets::secureTarget() const {
    if (!fields_.ax().isProcessTrusted())
        return input_ && input_->isSecureEventInputEnabled();
    const auto target = fields_.confirmPasteTarget();
    return target && fields_.isSecureElement(*target);
}

std::optional<TextTargetVerdict> FieldPasteTargets::focusedTarget() const {
    const auto target = fields_.takePasteTarget();
    if (!target)
        return std::nullopt;
    const auto accepts = fields_.acceptsText(target->element, target->role);
    if (!accepts)
        return TextTargetVerdict::unclear;
    return *accepts ? TextTargetVerdict::textTarget : TextTargetVerdict::notTextTarget;
}

std::optional<TargetApplication> FieldPasteTargets::frontmostApplication() const {
    if (const auto front = fields_.workspace().frontmostPid())
        return TargetApplication{*front};
    return std::nullopt;
}

bool FieldPasteTargets::isTerminated(const TargetApplication& target) const {
    return !fields_.workspace().isRunning(target.pid);
}

std::optional<TargetApplication> FieldPasteTargets::frontmostOtherApplication() const {
    Workspace& workspace = fields_.workspace();
    const auto front = workspace.frontmostPid();
    if (!front || *front == workspace.ownPid() || !workspace.isRunning(*front))
        return std::nullopt;
    return TargetApplication{*front};
}

} // namespace zv
