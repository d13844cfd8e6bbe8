#pragma once
// What the paste path asks of the focused field and the running applications before it writes
// the pasteboard and presses the paste chord. The field layer answers; it outlives every inserter
// that asks it.

#include <QtGlobal>

#include <optional>

namespace zv {

// A running application, by its process id.
struct TargetApplication {
    qint64 pid = 0;
    bool operator==(const TargetApplication&) const = default;
};

// The verdict on the focused element (after descending from a web area).
enum class TextTargetVerdict { textTarget, notTextTarget, unclear };

class PasteTargets {
public:
    virtual ~PasteTargets() = default;
    // A secure text field has the focus, or secure input is on without accessibility trust.
    virtual bool secureTarget() const = 0;
    virtual bool accessibilityTrusted() const = 0;
    // None when no element has the focus.
    virtual std::optional<TextTargetVerdict> focusedTarget() const = 0;
    virtual std::optional<TargetApplication> frontmostApplication() const = 0;
    virtual bool isTerminated(const TargetApplication& application) const = 0;
    // The frontmost application unless it is this one or has ended.
    virtual std::optional<TargetApplication> frontmostOtherApplication() const = 0;
};

// Asked once more after the text is on the pasteboard, right before the paste chord: the target
// the caller meant is still the one in front. False takes the text back.
class PasteTargetCheck {
public:
    virtual bool stillTarget() const = 0;

protected:
    ~PasteTargetCheck() = default;
};

} // namespace zv
