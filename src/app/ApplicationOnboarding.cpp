// The first-run flow: its step pages with their view models, the dictation pipeline's side
// of the flow, and the activations that the permissions step re-reads on.

#include "app/Application.h"
#include "components/LanguagePicker.h"
#include "controller/DictationPipeline.h"
#include "diagnostics/TelemetryMilestones.h"
#include "platform/accessibility/Accessibility.h"
#include "shell/PrivacyPanes.h"
#include "views/onboarding/OnboardingFlowModel.h"
#include "views/onboarding/OnboardingStepServices.h"
#include "views/onboarding/OwnerFeaturesModel.h"
#include "views/onboarding/PermissionsStepModel.h"

#include <QGuiApplication>
#include <QPointer>

namespace zv {

namespace detail_ApplicationOnboarding {

class ControllerDictation : public OnboardingDictation {
public:
    explicit ControllerDictation(DictationPipeline* controller) : controller_(controller) {}
    void setDemoUnlocked(bool unlocked) override {
        if (controller_)
            controller_->setOnboardingDemoUnlocked(unlocked);
    }
    void setDemoRequiresSelection(bool required) override {
        if (controller_)
            controller_->setDemoRequiresSelection(required);
    }
    void warmUpAudioOnce() override {
        if (controller_)
            controller_->warmUpAudioOnce();
    }

private:
    QPointer<DictationPipeline> controller_;
};

} // namespace detail_ApplicationOnboarding

void Application::startOnboarding() {
    onboardingDictation_ =
        std::make_unique<detail_ApplicationOnboarding::ControllerDictation>(controller_.get());
    permissionsStep_ =
        std::make_unique<PermissionsStepModel>(platform_.microphonePermission, *permissionAccess_);
    ownerFeatures_ = std::make_unique<OwnerFeaturesModel>(*settings_);
    onboardingFlow_ = std::make_unique<OnboardingFlowModel>(
        OnboardingFlowModel::Services{defaults_.get(), settings_.get(), onboardingDictation_.get(),
                                      milestones_.get(), platform_.loginItem.get()});
    using Slot = OnboardingFlowModel::StepSlot;
    onboardingFlow_->setStepSlot(
        OnboardingStep::permissions,
        Slot{QStringLiteral("onboarding/PermissionsStepView.qml"), permissionsStep_.get()});
    onboardingFlow_->setStepSlot(
        OnboardingStep::language2,
        Slot{QStringLiteral("onboarding/LanguageStepV2View.qml"), languageSelector_.get()});
    // The microphone, key and practice pages make their own models from the steps' services.
    if (onboardingSteps_)
        for (const auto& [step, file] :
             {std::pair{OnboardingStep::micTest, QStringLiteral("onboarding/MicTestStepView.qml")},
              std::pair{OnboardingStep::powerKey, QStringLiteral("onboarding/PowerKeyStepView.qml")},
              std::pair{OnboardingStep::demoDictation,
                        QStringLiteral("onboarding/DemoDictationStepView.qml")},
              std::pair{OnboardingStep::demoAssistant,
                        QStringLiteral("onboarding/DemoAssistantStepView.qml")}})
            onboardingFlow_->setStepSlot(step, Slot{file, onboardingSteps_.get()});
    onboardingFlow_->setStepSlot(
        OnboardingStep::ownerFeatures,
        Slot{QStringLiteral("onboarding/OwnerFeaturesStepView.qml"), ownerFeatures_.get()});

    auto activation = std::make_shared<QMetaObject::Connection>();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        *activation = QObject::connect(gui, &QGuiApplication::applicationStateChanged, permissionsStep_.get(),
                                       [step = permissionsStep_.get()](Qt::ApplicationState state) {
                                           if (state == Qt::ApplicationActive)
                                               step->applicationDidBecomeActive();
                                       });
    started(QStringLiteral("onboarding"), [this, activation] {
        QObject::disconnect(*activation);
        onboardingFlow_.reset();
        ownerFeatures_.reset();
        permissionsStep_.reset();
        onboardingDictation_.reset();
    });
}

QVariantMap Application::onboardingViewProperties(const QString& viewFile) const {
    return onboardingFlow_->pagePropertiesFor(viewFile);
}

} // namespace zv
