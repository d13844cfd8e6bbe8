#include "views/onboarding/DemoDictationStepModel.h"

#include "components/MainShortcutFieldModel.h"
#include "controller/DictationController.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "views/onboarding/OnboardingStepServices.h"

namespace zv {

DemoDictationStepModel::DemoDictationStepModel(QObject* parent) : QObject(parent) {}

DemoDictationStepModel::~DemoDictationStepModel() = default;

void DemoDictationStepModel::setServices(OnboardingStepServices* services) {
    if (services_ == services)
        return;
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    services_ = services;
    if (services) {
        if (DictationSession* session = services->links().session.get())
            links_.push_back(connect(session, &DictationSession::resultCountChanged, this,
                                     &DemoDictationStepModel::resultArrived));
        if (DictationController* controller = services->links().controller)
            links_.push_back(connect(controller, &DictationController::needsAccessibilityChanged, this,
                                     &DemoDictationStepModel::accessibilityChanged));
        if (SettingsStore* settings = services->links().settings)
            links_.push_back(connect(settings, &SettingsStore::primaryShortcutChanged, this,
                                     &DemoDictationStepModel::shortcutChanged));
    }
    Q_EMIT servicesChanged();
    Q_EMIT needsAccessibilityChanged();
    Q_EMIT stageChanged();
    Q_EMIT shortcutChanged();
}

QVariantMap DemoDictationStepModel::shortcutMap() const {
    MainShortcutFields* fields = services_ ? services_->links().shortcuts : nullptr;
    return fields ? fields->dictation()->shortcutMap() : QVariantMap{};
}

bool DemoDictationStepModel::needsAccessibility() const {
    const DictationController* controller = services_ ? services_->links().controller.data() : nullptr;
    return controller && controller->needsAccessibility();
}

QString DemoDictationStepModel::lockedHint() const {
    return needsAccessibility() ? tr("Erlaube zuerst die Bedienungshilfen.")
                                : tr("Diktiere eine kurze Nachricht.");
}

void DemoDictationStepModel::appear() {
    focusLater();
}

void DemoDictationStepModel::focusLater() {
    QPointer<DemoDictationStepModel> self(this);
    Scheduler::current().after(MainQueue::instance(), kFocusDelay, [self] {
        if (self)
            Q_EMIT self->focusField();
    });
}

void DemoDictationStepModel::accessibilityChanged() {
    Q_EMIT needsAccessibilityChanged();
    Q_EMIT stageChanged();
    if (!needsAccessibility())
        focusLater();
}

void DemoDictationStepModel::resultArrived() {
    const DictationSession* session = services_ ? services_->links().session.get() : nullptr;
    if (!session || !session->lastResult() || session->lastResult()->isEmpty() || done_)
        return;
    QPointer<DemoDictationStepModel> self(this);
    Scheduler::current().after(MainQueue::instance(), kSuccessDelay, [self] {
        if (self)
            self->completePractice();
    });
}

void DemoDictationStepModel::completePractice() {
    if (done_)
        return;
    done_ = true;
    Q_EMIT doneChanged();
    Q_EMIT stageChanged();
}

} // namespace zv
