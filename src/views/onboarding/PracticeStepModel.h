#pragma once
// What the two practice pages of the first run share: the onboarding's services, whether the
// practice is done, the stage that replaces the practice while Accessibility is missing, and the
// practice field's keyboard 0.15 s after the page appears or Accessibility is granted.

#include "base/Clock.h"
#include "views/onboarding/OnboardingStepServices.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class PracticeStepModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(zv::OnboardingStepServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
    Q_PROPERTY(bool needsAccessibility READ needsAccessibility NOTIFY needsAccessibilityChanged)
    // The missing-Accessibility stage replaces the practice card.
    Q_PROPERTY(bool showsAccessibilityStage READ showsAccessibilityStage NOTIFY stageChanged)
    Q_PROPERTY(QString lockedHint READ lockedHint NOTIFY needsAccessibilityChanged)

public:
    static constexpr Duration kFocusDelay = std::chrono::milliseconds(150);

    ~PracticeStepModel() override;

    OnboardingStepServices* services() const { return services_; }
    void setServices(OnboardingStepServices* services);

    bool done() const { return done_; }
    bool needsAccessibility() const;
    bool showsAccessibilityStage() const { return needsAccessibility() && !done_; }
    QString lockedHint() const;

Q_SIGNALS:
    void servicesChanged();
    void doneChanged();
    void needsAccessibilityChanged();
    void stageChanged();
    // The practice field is to take the keyboard focus now.
    void focusField();

protected:
    explicit PracticeStepModel(QObject* parent);

    // The page's own connections to the new services; they are dropped with the services.
    virtual void linkServices(OnboardingStepServices& services,
                              std::vector<QMetaObject::Connection>& links) = 0;
    // After new services: the page's own properties that follow them changed.
    virtual void servicesReplaced() {}
    // What the locked practice says once Accessibility is granted.
    virtual QString practicePrompt() const = 0;
    // The practice is done, before anyone hears of it.
    virtual void practiceDone() {}

    void focusLater();
    // Marks the practice done, once.
    void completePractice();

private:
    void accessibilityChanged();

    QPointer<OnboardingStepServices> services_;
    bool done_ = false;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace zv
