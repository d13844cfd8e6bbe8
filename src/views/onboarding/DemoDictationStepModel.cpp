#include "views/onboarding/DemoDictationStepModel.h"

#include "components/MainShortcutFieldModel.h"
#include "controller/DictationPipeline.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "views/onboarding/OnboardingStepServices.h"

namespace zv {

DemoDictationStepModel::DemoDictationStepModel(QObject* parent) : PracticeStepModel(parent) {}

DemoDictationStepModel::~DemoDictationStepModel() = default;

void DemoDictationStepModel::linkServices(OnboardingStepServices& services,
                                          std::vector<QMetaObject::Connection>& links) {
    // The dictation's results as the pipeline publishes them, a processed text included.
    if (DictationPipeline* controller = services.links().controller)
        links.push_back(connect(&controller->published(), &PublishedDictation::resultCountChanged, this,
                                &DemoDictationStepModel::resultArrived));
    if (SettingsStore* settings = services.links().settings)
        links.push_back(connect(settings, &SettingsStore::primaryShortcutChanged, this,
                                &DemoDictationStepModel::shortcutChanged));
}

void DemoDictationStepModel::servicesReplaced() {
    Q_EMIT shortcutChanged();
}

QVariantMap DemoDictationStepModel::shortcutMap() const {
    MainShortcutFields* fields = services() ? services()->links().shortcuts : nullptr;
    return fields ? fields->dictation()->shortcutMap() : QVariantMap{};
}

QString DemoDictationStepModel::practicePrompt() const {
    return tr("Diktiere eine kurze Nachricht.");
}

void DemoDictationStepModel::appear() {
    focusLater();
}

void DemoDictationStepModel::resultArrived() {
    const DictationPipeline* controller = services() ? services()->links().controller.data() : nullptr;
    if (!controller || !controller->published().lastResult() ||
        controller->published().lastResult()->isEmpty() || done())
        return;
    QPointer<DemoDictationStepModel> self(this);
    Scheduler::current().after(MainQueue::instance(), kSuccessDelay, [self] {
        if (self)
            self->completePractice();
    });
}

} // namespace zv
