#pragma once
// The geometry of the first-run pages, in points: the content area's top inset, the two-column
// layout, the progress bar's fill and the shake of the gated continue button. Pure functions.

#include <QString>

#include <optional>
#include <vector>

namespace zv {

// How a page places its content in the visible height h.
struct OnboardingInsetInput {
    double visibleHeight = 0;
    bool growsDownward = false;
    std::optional<double> referenceContentHeight;
    std::optional<double> contentTopInset;
    bool fitsContentToViewport = false;
    // The last laid-out height of the content itself.
    double measuredContentHeight = 0;
};

// The space above the content: the fixed inset, else half the room around a reference block
// (at least 24), else a fifth of the height when growing downward (at least 24), else 24; then,
// when fitting, no more than what keeps the content in the visible height. Never below 0.
double onboardingTopInset(const OnboardingInsetInput& in);
// The least height of the content's frame: the visible height, floored when fitting.
double onboardingContentMinHeight(double visibleHeight, bool fitsContentToViewport);

struct OnboardingColumnsShape {
    bool centered = false;
    double leadingFraction = 0.5;
    double gap = 96;
    bool alignsPracticeToHeadline = false;
};

struct OnboardingColumnWidths {
    double leading = 0;
    double trailing = 0;
    bool operator==(const OnboardingColumnWidths&) const = default;
};
OnboardingColumnWidths onboardingColumnWidths(double width, const OnboardingColumnsShape& shape);

// A child's height when it is laid out at a given column width.
class OnboardingChildHeight {
public:
    virtual ~OnboardingChildHeight() = default;
    virtual double at(double width) const = 0;
};

// A child as the columns see it: its ideal width and its height at a given column width (none:
// no height).
struct OnboardingColumnChild {
    double idealWidth = 0;
    const OnboardingChildHeight* heightForWidth = nullptr;
    double height(double width) const { return heightForWidth ? heightForWidth->at(width) : 0; }
};

struct OnboardingColumnsPlacement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const OnboardingColumnsPlacement&) const = default;
};

struct OnboardingColumnsSize {
    double width = 0;
    double height = 0;
    bool operator==(const OnboardingColumnsSize&) const = default;
};

// The size for a proposed width (none: twice the widest ideal child plus the gap). `headline`
// is the first child's headline guide at the leading width (0 when it sets none).
OnboardingColumnsSize onboardingColumnsSize(std::optional<double> proposedWidth,
                                            const std::vector<OnboardingColumnChild>& children,
                                            const OnboardingColumnsShape& shape, double headline);
// Where each child goes in bounds of the given width and height (origin at the top-leading corner).
std::vector<OnboardingColumnsPlacement>
onboardingColumnsPlacement(double width, double height, const std::vector<OnboardingColumnChild>& children,
                           const OnboardingColumnsShape& shape, double headline);

// step ÷ total (total below 2 counts as 1), within 0 … 1; not a number counts as 0.
double onboardingProgressFraction(int step, int total);
// The fill's width in a bar of `width`: at least a 6-point stub.
double onboardingProgressFillWidth(double width, int step, int total);
// "Schritt 3 von 6".
QString onboardingProgressLabel(int step, int total);

// The shake's horizontal displacement: amount × sin(value × π × shakesPerUnit).
double onboardingShakeOffset(double amount, double shakesPerUnit, double value);

} // namespace zv
