#pragma once
// The feature overview: the seven feature cards and the dictation key it shows, following the
// settings' main shortcut.

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

class SettingsStore;

struct OnboardingFeature {
    QString icon;
    QString title;
    // "" none, "soon" ("Bald", accent) or "beta" ("Beta", neutral).
    QString badge;
    QString body;
    QStringList chips;
};
// The seven cards in order, built once.
const std::vector<OnboardingFeature>& onboardingFeatures();

class OwnerFeaturesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the step models")
    // {keyCode, modifiers, isFnKey, display} of the main dictation key.
    Q_PROPERTY(QVariantMap shortcut READ shortcut NOTIFY shortcutChanged)
    // [{icon, title, badge, badgeText, body, chips}, …]
    Q_PROPERTY(QVariantList features READ features CONSTANT)

public:
    explicit OwnerFeaturesModel(SettingsStore& settings, QObject* parent = nullptr);

    QVariantMap shortcut() const;
    QVariantList features() const;

Q_SIGNALS:
    void shortcutChanged();

private:
    SettingsStore& settings_;
};

} // namespace zv
