#pragma once
// The text styles of the first-run pages (OnboardingStyles.headline, …).

#include "components/TextStyle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

class OnboardingStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // 13.5 medium, the kickers above a headline.
    Q_PROPERTY(zv::ZVTextStyle kicker READ kicker CONSTANT)
    // 44 semibold, −0.018 em, 1.2: page headlines.
    Q_PROPERTY(zv::ZVTextStyle headline READ headline CONSTANT)
    // 14.5 light, −0.006 em, 1.5: leads and running text.
    Q_PROPERTY(zv::ZVTextStyle lead READ lead CONSTANT)
    // 14.5 medium, −0.006 em, 1.5: notice and card titles.
    Q_PROPERTY(zv::ZVTextStyle emphasis READ emphasis CONSTANT)
    // 14.5 regular, −0.006 em, 1.5: permission row titles.
    Q_PROPERTY(zv::ZVTextStyle rowTitle READ rowTitle CONSTANT)
    // 14 light, 1.45, secondary colour: hints, notes, card bodies.
    Q_PROPERTY(zv::ZVTextStyle secondary READ secondary CONSTANT)
    // 13.5 regular, secondary colour: instruction numbers.
    Q_PROPERTY(zv::ZVTextStyle number READ number CONSTANT)

public:
    using QObject::QObject;

    static ZVTextStyle kicker() {
        return {13.5, ZVTextStyle::Medium, 0, 1.0, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle headline() {
        return {44, ZVTextStyle::Semibold, -0.018, 1.2, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle lead() {
        return {14.5, ZVTextStyle::Light, -0.006, 1.5, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle emphasis() {
        return {14.5, ZVTextStyle::Medium, -0.006, 1.5, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle rowTitle() {
        return {14.5, ZVTextStyle::Regular, -0.006, 1.5, QStringLiteral("zvTextPrimary")};
    }
    static ZVTextStyle secondary() {
        return {14, ZVTextStyle::Light, 0, 1.45, QStringLiteral("zvTextSecondary")};
    }
    static ZVTextStyle number() {
        return {13.5, ZVTextStyle::Regular, 0, 1.0, QStringLiteral("zvTextSecondary")};
    }
};

} // namespace zv
