#pragma once
// The first real dictation of the first run: the page gives its practice field the keyboard,
// lets the ordinary dictation write into it, and counts the practice done once any dictation
// delivers a non-empty result while the page is shown. It follows the session's result count, so
// a result equal to the one before counts too; the text present when the page came is ignored.

#include "base/Clock.h"
#include "views/onboarding/OnboardingStepServices.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class DemoDictationStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::OnboardingStepServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
    Q_PROPERTY(bool needsAccessibility READ needsAccessibility NOTIFY needsAccessibilityChanged)
    // The missing-Accessibility stage replaces the practice card.
    Q_PROPERTY(bool showsAccessibilityStage READ showsAccessibilityStage NOTIFY stageChanged)
    Q_PROPERTY(QString lockedHint READ lockedHint NOTIFY needsAccessibilityChanged)
    // The main dictation key, drawn as caps.
    Q_PROPERTY(QVariantMap shortcut READ shortcutMap NOTIFY shortcutChanged)

public:
    static constexpr Duration kFocusDelay = std::chrono::milliseconds(150);
    static constexpr Duration kSuccessDelay = std::chrono::milliseconds(400);

    explicit DemoDictationStepModel(QObject* parent = nullptr);
    ~DemoDictationStepModel() override;

    OnboardingStepServices* services() const { return services_; }
    void setServices(OnboardingStepServices* services);

    bool done() const { return done_; }
    bool needsAccessibility() const;
    bool showsAccessibilityStage() const { return needsAccessibility() && !done_; }
    QString lockedHint() const;
    QVariantMap shortcutMap() const;

    // The page came on screen: the field takes the keyboard 0.15 s later.
    Q_INVOKABLE void appear();

Q_SIGNALS:
    void servicesChanged();
    void doneChanged();
    void needsAccessibilityChanged();
    void stageChanged();
    void shortcutChanged();
    // The practice field is to take the keyboard focus now.
    void focusField();

private:
    void resultArrived();
    void accessibilityChanged();
    void focusLater();
    void completePractice();

    QPointer<OnboardingStepServices> services_;
    bool done_ = false;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace zv
