#include "views/onboarding/DemoDictationStepModel.h"

#include "components/MainShortcutFieldModel.h"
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
    if (DictationSession* session = services.links().session.get())
        links.push_back(connect(session, &DictationSession::resultCountChanged, this,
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
    const DictationSession* session = services() ? services()->links().session.get() : nullptr;
    if (!session || !session->lastResult() || session->lastResult()->isEmpty() || done())
        return;
    QPointer<DemoDictationStepModel> self(this);
    Scheduler::current().after(MainQueue::instance(), kSuccessDelay, [self] {
        if (self)
            self->completePractice();
    });
}

} // namespace zv
