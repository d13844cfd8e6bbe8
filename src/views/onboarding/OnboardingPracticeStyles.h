#pragma once
// The text styles of the practice pages beyond the first run's common ones
// (OnboardingPracticeStyles.example, …).

#include "components/TextStyle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

class OnboardingPracticeStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // 15 semibold: the titles of numbered instructions.
    Q_PROPERTY(zv::ZVTextStyle instructionTitle READ instructionTitle CONSTANT)
    // 18 semibold, −0.012 em: the example and success sentences of a practice card.
    Q_PROPERTY(zv::ZVTextStyle example READ example CONSTANT)
    // 13.5 regular: "...oder" between two controls.
    Q_PROPERTY(zv::ZVTextStyle between READ between CONSTANT)

public:
    using QObject::QObject;

    static ZVTextStyle instructionTitle() {
        return {15, ZVTextStyle::Semibold, 0, 1.0, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle example() {
        return {18, ZVTextStyle::Semibold, -0.012, 1.0, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle between() {
        return {13.5, ZVTextStyle::Regular, 0, 1.0, QStringLiteral("zvTextPrimary")};
    }
};

} // namespace zv
