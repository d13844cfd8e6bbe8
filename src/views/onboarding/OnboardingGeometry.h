#pragma once
// The first-run pages' geometry for QML (OnboardingGeometry.topInset(…)); the rules are the
// pure functions of OnboardingLayout.h.

#include "views/onboarding/OnboardingLayout.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace zv {

class OnboardingGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `referenceContentHeight` and `contentTopInset` are numbers or undefined/null (absent).
    Q_INVOKABLE double topInset(double visibleHeight, bool growsDownward,
                                const QVariant& referenceContentHeight, const QVariant& contentTopInset,
                                bool fitsContentToViewport, double measuredContentHeight) const {
        return onboardingTopInset({visibleHeight, growsDownward, number(referenceContentHeight),
                                   number(contentTopInset), fitsContentToViewport, measuredContentHeight});
    }
    Q_INVOKABLE double contentMinHeight(double visibleHeight, bool fitsContentToViewport) const {
        return onboardingContentMinHeight(visibleHeight, fitsContentToViewport);
    }
    Q_INVOKABLE double progressFraction(int step, int total) const {
        return onboardingProgressFraction(step, total);
    }
    Q_INVOKABLE double progressFillWidth(double width, int step, int total) const {
        return onboardingProgressFillWidth(width, step, total);
    }
    Q_INVOKABLE QString progressLabel(int step, int total) const {
        return onboardingProgressLabel(step, total);
    }
    Q_INVOKABLE double shakeOffset(double amount, double shakesPerUnit, double value) const {
        return onboardingShakeOffset(amount, shakesPerUnit, value);
    }

    static std::optional<double> number(const QVariant& v) {
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? std::optional(d) : std::nullopt;
    }
};

} // namespace zv
