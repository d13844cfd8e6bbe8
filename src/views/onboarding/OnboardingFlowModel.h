#pragma once
// The first-run flow: which step shows, its place in the counter, continue and back, the two
// hidden actions of the brand anchor, dictation inside the flow, each step reported once, and
// the completion. It outlives the pages it swaps (the page whose continue completes the flow is
// gone before completion has finished its work) and starts afresh each time the flow shows anew.

#include "views/onboarding/OnboardingAnchor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace zv {

class UserDefaults;
class SettingsStore;
class TelemetryMilestones;
class LoginItem;

enum class OnboardingStep {
    permissions,
    micTest,
    language2,
    powerKey,
    demoDictation,
    demoAssistant,
    ownerFeatures,
    moduleWelcome,
    finish
};
QString toRaw(OnboardingStep step);
// A missing or unknown value reads as `permissions`.
OnboardingStep onboardingStepFromStored(const std::optional<QString>& stored);

// What the flow asks of the dictation pipeline.
class OnboardingDictation {
public:
    virtual ~OnboardingDictation() = default;
    virtual void setDemoUnlocked(bool unlocked) = 0;
    virtual void setDemoRequiresSelection(bool required) = 0;
    // The audio warm-up, once per run whoever asks first.
    virtual void warmUpAudioOnce() = 0;
};

class OnboardingFlowModel : public QObject, public OnboardingSecretActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the onboarding flow")
    Q_PROPERTY(QString step READ stepRaw NOTIFY stepChanged)
    // The page of the current step ("onboarding/PermissionsStepView.qml"); empty for the two
    // steps that complete the flow at once.
    Q_PROPERTY(QString pageFile READ pageFile NOTIFY stepChanged)
    // The counter handed to the page: 0 when none.
    Q_PROPERTY(int counterStep READ counterStep NOTIFY stepChanged)
    Q_PROPERTY(int counterTotal READ counterTotal NOTIFY stepChanged)
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY stepChanged)
    Q_PROPERTY(bool earlyDictationUnlocked READ earlyDictationUnlocked NOTIFY earlyDictationUnlockedChanged)

public:
    struct Services {
        UserDefaults* defaults = nullptr;
        SettingsStore* settings = nullptr;
        OnboardingDictation* dictation = nullptr;
        TelemetryMilestones* milestones = nullptr;
        LoginItem* loginItem = nullptr;
    };
    // A step's page: its QML file and the view model it is shown with.
    struct StepSlot {
        QString file;
        QPointer<QObject> model;
    };

    static constexpr const char kContainerFile[] = "onboarding/OnboardingContainer.qml";
    // The page of a step that has no page of its own in this build.
    static constexpr const char kPendingFile[] = "onboarding/OnboardingPendingStep.qml";
    static inline const QString kLaunchAtLoginDefaultApplied = QStringLiteral("launchAtLoginDefaultApplied");

    explicit OnboardingFlowModel(Services services, QObject* parent = nullptr);

    void setStepSlot(OnboardingStep step, StepSlot slot);

    OnboardingStep current() const;
    QString stepRaw() const { return toRaw(current()); }
    QString pageFile() const;
    int counterStep() const;
    int counterTotal() const { return counterStep() > 0 ? 6 : 0; }
    bool hasBack() const;
    bool earlyDictationUnlocked() const { return earlyDictationUnlocked_; }
    bool didComplete() const { return didComplete_; }

    // The initial properties of the current page: {flow, model}.
    Q_INVOKABLE QVariantMap pageProperties() const;
    // The same for a page file, whatever the current step; {flow} for the container, nothing
    // for the kit's own files.
    QVariantMap pagePropertiesFor(const QString& file) const;

    // The flow came on screen (a new container after it left), or left it.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // The page's continue action: the next step, or completion on the last pages.
    Q_INVOKABLE void continueFromPage();
    Q_INVOKABLE void goBack();
    void advance(OnboardingStep step);
    Q_INVOKABLE void finish();
    Q_INVOKABLE void skipToFeatureOverview();
    Q_INVOKABLE void unlockDictationEarly();

    void secretSkip() override { skipToFeatureOverview(); }
    void secretDictationUnlock() override { unlockDictationEarly(); }

Q_SIGNALS:
    void stepChanged();
    void earlyDictationUnlockedChanged();

private:
    void store(OnboardingStep step);
    void syncDictationPipeline();
    void reportStep(OnboardingStep step);
    void releaseDictationPipeline();

    Services services_;
    std::array<StepSlot, 9> slots_;
    bool earlyDictationUnlocked_ = false;
    bool didComplete_ = false;
    bool shown_ = false;
};

} // namespace zv
