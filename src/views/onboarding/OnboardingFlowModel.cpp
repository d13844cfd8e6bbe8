#include "views/onboarding/OnboardingFlowModel.h"

#include "diagnostics/RawEnum.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetryMilestones.h"
#include "foundation/UserDefaults.h"
#include "platform/loginitems/LoginItem.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "views/Log.h"

namespace zv {

namespace detail_OnboardingFlowModel {

constexpr std::array<const char*, 9> kRaw = {"permissions",   "micTest",       "language2",
                                             "powerKey",      "demoDictation", "demoAssistant",
                                             "ownerFeatures", "moduleWelcome", "finish"};

int indexOf(OnboardingStep step) {
    return int(step);
}

} // namespace detail_OnboardingFlowModel

QString toRaw(OnboardingStep step) {
    return QString::fromLatin1(detail_OnboardingFlowModel::kRaw[std::size_t(step)]);
}

OnboardingStep onboardingStepFromStored(const std::optional<QString>& stored) {
    if (stored)
        for (std::size_t i = 0; i < detail_OnboardingFlowModel::kRaw.size(); ++i)
            if (*stored == QLatin1String(detail_OnboardingFlowModel::kRaw[i]))
                return OnboardingStep(i);
    return OnboardingStep::permissions;
}

OnboardingFlowModel::OnboardingFlowModel(Services services, QObject* parent)
    : QObject(parent), services_(services) {}

void OnboardingFlowModel::setStepSlot(OnboardingStep step, StepSlot slot) {
    slots_[std::size_t(step)] = std::move(slot);
    if (step == current())
        Q_EMIT stepChanged();
}

OnboardingStep OnboardingFlowModel::current() const {
    return onboardingStepFromStored(
        services_.defaults ? services_.defaults->stringValue(SettingsKey::onboardingStep) : std::nullopt);
}

QString OnboardingFlowModel::pageFile() const {
    const OnboardingStep s = current();
    if (s == OnboardingStep::moduleWelcome || s == OnboardingStep::finish)
        return {};
    const QString file = slots_[std::size_t(s)].file;
    return file.isEmpty() ? QString::fromLatin1(kPendingFile) : file;
}

int OnboardingFlowModel::counterStep() const {
    const int i = detail_OnboardingFlowModel::indexOf(current());
    return i <= detail_OnboardingFlowModel::indexOf(OnboardingStep::demoAssistant) ? i + 1 : 0;
}

bool OnboardingFlowModel::hasBack() const {
    const OnboardingStep s = current();
    return s != OnboardingStep::permissions && s != OnboardingStep::moduleWelcome &&
           s != OnboardingStep::finish;
}

QVariantMap OnboardingFlowModel::pageProperties() const {
    return pagePropertiesFor(pageFile());
}

QVariantMap OnboardingFlowModel::pagePropertiesFor(const QString& file) const {
    const QVariant flow = QVariant::fromValue(static_cast<QObject*>(const_cast<OnboardingFlowModel*>(this)));
    if (file == QLatin1String(kContainerFile) || file == QLatin1String(kPendingFile))
        return {{QStringLiteral("flow"), flow}};
    for (const StepSlot& slot : slots_)
        if (slot.file == file)
            return {{QStringLiteral("flow"), flow},
                    {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(slot.model.data()))}};
    return {};
}

void OnboardingFlowModel::appeared() {
    if (!shown_) {
        shown_ = true;
        // A new container: the hidden unlock and the completion start over.
        if (earlyDictationUnlocked_) {
            earlyDictationUnlocked_ = false;
            Q_EMIT earlyDictationUnlockedChanged();
        }
        didComplete_ = false;
        Q_EMIT stepChanged();
    }
    syncDictationPipeline();
    reportStep(current());
    const OnboardingStep s = current();
    if (s == OnboardingStep::moduleWelcome || s == OnboardingStep::finish)
        finish();
}

void OnboardingFlowModel::disappeared() {
    if (!shown_)
        return;
    shown_ = false;
    releaseDictationPipeline();
}

void OnboardingFlowModel::continueFromPage() {
    switch (current()) {
    case OnboardingStep::permissions:
        return advance(OnboardingStep::micTest);
    case OnboardingStep::micTest:
        return advance(OnboardingStep::language2);
    case OnboardingStep::language2:
        return advance(OnboardingStep::powerKey);
    case OnboardingStep::powerKey:
        return advance(OnboardingStep::demoDictation);
    case OnboardingStep::demoDictation:
        return advance(OnboardingStep::demoAssistant);
    case OnboardingStep::demoAssistant:
    case OnboardingStep::ownerFeatures:
    case OnboardingStep::moduleWelcome:
    case OnboardingStep::finish:
        return finish();
    }
}

void OnboardingFlowModel::store(OnboardingStep step) {
    if (services_.defaults)
        services_.defaults->setString(SettingsKey::onboardingStep, toRaw(step));
    Q_EMIT stepChanged();
    syncDictationPipeline();
}

void OnboardingFlowModel::advance(OnboardingStep step) {
    store(step);
    reportStep(step);
}

void OnboardingFlowModel::goBack() {
    const int i = detail_OnboardingFlowModel::indexOf(current());
    if (i == 0)
        return;
    store(OnboardingStep(i - 1));
}

void OnboardingFlowModel::skipToFeatureOverview() {
    if (detail_OnboardingFlowModel::indexOf(current()) <
        detail_OnboardingFlowModel::indexOf(OnboardingStep::powerKey))
        return;
    advance(OnboardingStep::ownerFeatures);
}

void OnboardingFlowModel::unlockDictationEarly() {
    if (earlyDictationUnlocked_)
        return;
    earlyDictationUnlocked_ = true;
    Q_EMIT earlyDictationUnlockedChanged();
    if (services_.dictation)
        services_.dictation->warmUpAudioOnce();
    syncDictationPipeline();
}

void OnboardingFlowModel::syncDictationPipeline() {
    if (!services_.dictation)
        return;
    const int i = detail_OnboardingFlowModel::indexOf(current());
    services_.dictation->setDemoUnlocked(
        i >= detail_OnboardingFlowModel::indexOf(OnboardingStep::demoDictation) || earlyDictationUnlocked_);
    services_.dictation->setDemoRequiresSelection(current() == OnboardingStep::demoAssistant);
}

void OnboardingFlowModel::releaseDictationPipeline() {
    if (!services_.dictation)
        return;
    services_.dictation->setDemoUnlocked(false);
    services_.dictation->setDemoRequiresSelection(false);
}

void OnboardingFlowModel::reportStep(OnboardingStep step) {
    const auto telemetryStep = fromRawValue<TelemetryEvent::OnboardingStep>(toRaw(step));
    if (!telemetryStep || !services_.milestones)
        return;
    services_.milestones->reportOnce(TelemetryEvent(TelemetryEvent::MsOnboardStep{*telemetryStep}),
                                     TelemetryMilestones::onboardingKey(toRaw(step)));
}

void OnboardingFlowModel::finish() {
    if (didComplete_)
        return;
    didComplete_ = true;
    reportStep(OnboardingStep::finish);
    // Sets "hasCompletedOnboarding" and posts the completion; the root view then swaps this
    // flow's page for the main window while this object carries on.
    if (services_.settings)
        services_.settings->completeOnboarding();
    if (services_.defaults && !services_.defaults->boolValue(kLaunchAtLoginDefaultApplied).value_or(false)) {
        if (services_.loginItem && !services_.loginItem->setEnabled(true))
            qCWarning(lcOnboarding) << "Start bei der Anmeldung konnte nicht eingeschaltet werden";
        services_.defaults->setBool(kLaunchAtLoginDefaultApplied, true);
    }
}

} // namespace zv
