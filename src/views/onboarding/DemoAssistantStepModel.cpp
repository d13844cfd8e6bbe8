#include "views/onboarding/DemoAssistantStepModel.h"

#include "components/InlineMarkdown.h"
#include "components/MainShortcutFieldModel.h"
#include "controller/DictationPipeline.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"
#include "shell/AppNotifications.h"
#include "stores/SettingsStore.h"
#include "views/onboarding/OnboardingStepServices.h"

namespace zv {

namespace AssistantPracticeTexts {

QString trigger(const QStringList& quickTriggers) {
    return quickTriggers.isEmpty() ? QStringLiteral("hey voice") : quickTriggers.first();
}

QString sampleText() {
    return QObject::tr("Kommst du am Samstag mit zum Bouldern? Sag mir bis Donnerstag "
                       "Bescheid, dann buche ich uns zwei Tageskarten.");
}

QString leadMarkdown(const QString& trigger) {
    // The wake word is escaped, so whatever it holds stays the literal word inside the strong run.
    return QObject::tr(
               "Beginne dein Diktat mit dem Weckwort **„%1“**, dann wird daraus eine Anweisung. Du "
               "kannst Texte kürzen, umformulieren, übersetzen oder den Assistenten zum Text befragen.")
        .arg(markdownEscaped(trigger));
}

QString example(const QString& trigger) {
    return QObject::tr("„%1, übersetze das auf Englisch.“").arg(trigger);
}

QString successSentence() {
    return QObject::tr("So kannst du deine Texte auch kürzen oder umformulieren.");
}

QString hintText(Hint hint, const QString& trigger) {
    switch (hint) {
    case Hint::needSelection:
        return QObject::tr("Markiere zuerst den Text im Feld.");
    case Hint::prependTrigger:
        break;
    }
    return QObject::tr("Beginne deinen Auftrag mit „%1“.").arg(trigger);
}

} // namespace AssistantPracticeTexts

DemoAssistantStepModel::DemoAssistantStepModel(QObject* parent) : PracticeStepModel(parent) {
    QPointer<DemoAssistantStepModel> self(this);
    selectionObserver_ = NotificationCenter::defaultCenter().addObserver(
        AppNotifications::kDemoSelectionMissing, this, [self](const QVariantMap&) {
            if (self)
                self->selectionMissing();
        });
}

DemoAssistantStepModel::~DemoAssistantStepModel() {
    hintDismiss_.cancel();
    if (selectionObserver_)
        NotificationCenter::defaultCenter().removeObserver(*selectionObserver_);
}

void DemoAssistantStepModel::linkServices(OnboardingStepServices& services,
                                          std::vector<QMetaObject::Connection>& links) {
    // The pipeline's phase: the capture's, and the assistant's while it answers.
    if (DictationPipeline* controller = services.links().controller)
        links.push_back(connect(&controller->published(), &PublishedDictation::phaseChanged, this,
                                &DemoAssistantStepModel::phaseChanged));
    if (DictationPipeline* controller = services.links().controller)
        links.push_back(connect(controller, &DictationPipeline::assistantResultTickChanged, this,
                                &DemoAssistantStepModel::assistantResult));
    if (SettingsStore* settings = services.links().settings)
        links.push_back(connect(settings, &SettingsStore::quickTriggersChanged, this, [this] {
            Q_EMIT triggerChanged();
            Q_EMIT sentenceChanged();
            if (hint_)
                Q_EMIT hintChanged();
        }));
}

void DemoAssistantStepModel::servicesReplaced() {
    Q_EMIT triggerChanged();
    Q_EMIT sentenceChanged();
}

QString DemoAssistantStepModel::practicePrompt() const {
    return tr("Probiere den Auftrag rechts aus.");
}

QStringList DemoAssistantStepModel::triggers() const {
    const SettingsStore* settings = services() ? services()->links().settings : nullptr;
    return settings ? settings->quickTriggers() : QStringList{};
}

QString DemoAssistantStepModel::trigger() const {
    return AssistantPracticeTexts::trigger(triggers());
}

QString DemoAssistantStepModel::hintText() const {
    return hint_ ? AssistantPracticeTexts::hintText(*hint_, trigger()) : QString();
}

QString DemoAssistantStepModel::sentence() const {
    return done() ? AssistantPracticeTexts::successSentence() : AssistantPracticeTexts::example(trigger());
}

MainShortcutFieldModel* DemoAssistantStepModel::assistantField() const {
    MainShortcutFields* fields = services() ? services()->links().shortcuts : nullptr;
    return fields ? fields->assistant() : nullptr;
}

MainShortcutFieldModel* DemoAssistantStepModel::dictationField() const {
    MainShortcutFields* fields = services() ? services()->links().shortcuts : nullptr;
    return fields ? fields->dictation() : nullptr;
}

void DemoAssistantStepModel::setTriggers(const QStringList& triggers) {
    if (SettingsStore* settings = services() ? services()->links().settings : nullptr)
        settings->setQuickTriggers(triggers);
}

void DemoAssistantStepModel::appear() {
    Q_EMIT resetText(sampleText());
    focusLater();
}

void DemoAssistantStepModel::selectionMissing() {
    if (!done())
        showHint(Hint::needSelection);
}

void DemoAssistantStepModel::phaseChanged() {
    using Phase = DictationSession::Phase;
    const DictationPipeline* controller = services() ? services()->links().controller.data() : nullptr;
    if (done() || !controller)
        return;
    const Phase phase = controller->phase();
    if (phase != Phase::idle) {
        if (!interactionActive_) {
            interactionActive_ = true;
            sawAssisting_ = false;
            sawCancelling_ = false;
            if (hint_) {
                hintDismiss_.cancel();
                clearHint(200);
            }
        }
        if (phase == Phase::cancelling)
            sawCancelling_ = true;
        if (phase == Phase::assisting)
            sawAssisting_ = true;
        return;
    }
    if (!interactionActive_)
        return;
    interactionActive_ = false;
    if (!sawAssisting_ && !sawCancelling_)
        showHint(Hint::prependTrigger);
}

void DemoAssistantStepModel::assistantResult() {
    if (done())
        return;
    completePractice();
    Q_EMIT sentenceChanged();
}

void DemoAssistantStepModel::practiceDone() {
    if (DictationPipeline* controller = services() ? services()->links().controller.data() : nullptr)
        controller->setDemoRequiresSelection(false);
}

void DemoAssistantStepModel::showHint(Hint hint) {
    hint_ = hint;
    hintFade_ = 200;
    Q_EMIT hintChanged();
    hintDismiss_.cancel();
    QPointer<DemoAssistantStepModel> self(this);
    hintDismiss_ = Scheduler::current().after(MainQueue::instance(), kHintShown, [self] {
        if (self)
            self->clearHint(500);
    });
}

void DemoAssistantStepModel::clearHint(int fade) {
    if (!hint_)
        return;
    hint_.reset();
    hintFade_ = fade;
    Q_EMIT hintChanged();
}

} // namespace zv
