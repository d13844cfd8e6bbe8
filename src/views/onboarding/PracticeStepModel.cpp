#include "views/onboarding/PracticeStepModel.h"

#include "controller/DictationPipeline.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

namespace zv {

PracticeStepModel::PracticeStepModel(QObject* parent) : QObject(parent) {}

PracticeStepModel::~PracticeStepModel() = default;

void PracticeStepModel::setServices(OnboardingStepServices* services) {
    if (services_ == services)
        return;
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    services_ = services;
    if (services) {
        linkServices(*services, links_);
        if (DictationPipeline* controller = services->links().controller)
            links_.push_back(connect(controller, &DictationPipeline::needsAccessibilityChanged, this,
                                     &PracticeStepModel::accessibilityChanged));
    }
    Q_EMIT servicesChanged();
    Q_EMIT needsAccessibilityChanged();
    Q_EMIT stageChanged();
    servicesReplaced();
}

bool PracticeStepModel::needsAccessibility() const {
    const DictationPipeline* controller = services_ ? services_->links().controller.data() : nullptr;
    return controller && controller->needsAccessibility();
}

QString PracticeStepModel::lockedHint() const {
    return needsAccessibility() ? tr("Erlaube zuerst die Bedienungshilfen.") : practicePrompt();
}

void PracticeStepModel::focusLater() {
    QPointer<PracticeStepModel> self(this);
    Scheduler::current().after(MainQueue::instance(), kFocusDelay, [self] {
        if (self)
            Q_EMIT self->focusField();
    });
}

void PracticeStepModel::accessibilityChanged() {
    Q_EMIT needsAccessibilityChanged();
    Q_EMIT stageChanged();
    if (!needsAccessibility())
        focusLater();
}

void PracticeStepModel::completePractice() {
    if (done_)
        return;
    done_ = true;
    practiceDone();
    Q_EMIT doneChanged();
    Q_EMIT stageChanged();
}

} // namespace zv
