#include "views/onboarding/OnboardingLayout.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

namespace detail_OnboardingLayout {

double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0;
}

} // namespace detail_OnboardingLayout

double onboardingTopInset(const OnboardingInsetInput& in) {
    const double h = in.visibleHeight;
    double inset = 24;
    if (in.contentTopInset)
        inset = *in.contentTopInset;
    else if (in.referenceContentHeight)
        inset = std::max((h - *in.referenceContentHeight) * 0.5, 24.0);
    else if (in.growsDownward)
        inset = std::max(h / 5, 24.0);
    if (in.fitsContentToViewport)
        inset = std::min(inset, std::floor(h) - in.measuredContentHeight - 24);
    if (!std::isfinite(inset) || inset < 0)
        return 0;
    return inset;
}

double onboardingContentMinHeight(double visibleHeight, bool fitsContentToViewport) {
    const double h = fitsContentToViewport ? std::floor(visibleHeight) : visibleHeight;
    return std::max(0.0, detail_OnboardingLayout::finiteOrZero(h));
}

OnboardingColumnWidths onboardingColumnWidths(double width, const OnboardingColumnsShape& shape) {
    using detail_OnboardingLayout::finiteOrZero;
    const double leading = std::max(0.0, finiteOrZero((width - shape.gap) * shape.leadingFraction));
    const double trailing = std::max(0.0, finiteOrZero(width - shape.gap - leading));
    return {leading, trailing};
}

OnboardingColumnsSize onboardingColumnsSize(std::optional<double> proposedWidth,
                                            const std::vector<OnboardingColumnChild>& children,
                                            const OnboardingColumnsShape& shape, double headline) {
    double width = 0;
    if (proposedWidth) {
        width = *proposedWidth;
    } else {
        double widest = 0;
        for (const OnboardingColumnChild& c : children)
            widest = std::max(widest, c.idealWidth);
        width = 2 * widest + shape.gap;
    }
    const OnboardingColumnWidths w = onboardingColumnWidths(width, shape);
    const double g = shape.alignsPracticeToHeadline && !children.empty() ? headline : 0;
    double height = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const double h = children[i].height(i == 0 ? w.leading : w.trailing) + (i == 1 ? g : 0);
        height = std::max(height, h);
    }
    return {width, height};
}

std::vector<OnboardingColumnsPlacement>
onboardingColumnsPlacement(double width, double height, const std::vector<OnboardingColumnChild>& children,
                           const OnboardingColumnsShape& shape, double headline) {
    const OnboardingColumnWidths w = onboardingColumnWidths(width, shape);
    const double g = shape.alignsPracticeToHeadline && !children.empty() ? headline : 0;
    std::vector<OnboardingColumnsPlacement> out;
    out.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const double cw = i == 0 ? w.leading : w.trailing;
        const double ch = children[i].height(cw);
        double y = 0;
        if (shape.centered)
            y = height / 2 - ch / 2;
        else if (i == 1)
            y = g;
        out.push_back({double(i) * (w.leading + shape.gap), y, cw, ch});
    }
    return out;
}

double onboardingProgressFraction(int step, int total) {
    const double f = double(step) / double(total >= 2 ? total : 1);
    if (!std::isfinite(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

double onboardingProgressFillWidth(double width, int step, int total) {
    return std::max(width * onboardingProgressFraction(step, total), 6.0);
}

QString onboardingProgressLabel(int step, int total) {
    return QCoreApplication::translate("Onboarding", "Schritt %1 von %2").arg(step).arg(total);
}

double onboardingShakeOffset(double amount, double shakesPerUnit, double value) {
    return amount * std::sin(value * std::numbers::pi * shakesPerUnit);
}

} // namespace zv
