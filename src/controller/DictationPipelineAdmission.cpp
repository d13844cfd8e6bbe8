// The controller's small helpers around the admission: the agent capture giving way to a
// dictation, the clean-up context of the run, the onboarding's practice switches and the feedback
// prompt.

#include "controller/DictationPipeline.h"

#include "foundation/MainQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/FeedbackPromptPolicy.h"

#include "models/WritingStyle.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include <QTimeZone>

namespace zv {

double DictationPipeline::wallSeconds() const {
    const auto wall = Scheduler::current().clock().wall();
    return std::chrono::duration<double>(wall.time_since_epoch()).count();
}

void DictationPipeline::logDiag(DiagCategory category, const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(category, event, fields);
}

void DictationPipeline::setOnboardingDemoUnlocked(bool unlocked) {
    admission().setOnboardingDemoUnlocked(unlocked);
}

void DictationPipeline::setDemoRequiresSelection(bool required) {
    writes_.setDemoRequiresSelection(required);
}

} // namespace zv

namespace zv {

void DictationPipeline::offerFeedbackPrompt(WallTime now) {
    if (!context_.signedIn() ||
        !defaults().boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false))
        return;
    if (FeedbackPromptPolicy::feedbackPromptPaused(defaults(), now))
        return;
    const QString day = FeedbackPromptPolicy::dayKey(now, QTimeZone::systemTimeZone());
    if (defaults().stringValue(QStringLiteral("feedbackPrompt.lastShownDay")) == day)
        return;
    defaults().setString(QStringLiteral("feedbackPrompt.lastShownDay"), day);
    QPointer<DictationPipeline> self(this);
    NotificationEvent notice = NotificationEvent::feedbackPrompt(
        [self] { return self && self->openFeedbackFromPrompt(); },
        [self] {
            if (self)
                FeedbackPromptPolicy::pauseFeedbackPrompt(self->defaults(), Scheduler::current().wallNow());
        });
    seams().notices.post(notice);
}

bool DictationPipeline::openFeedbackFromPrompt() {
    if (!isIdle())
        return false;
    seams().forms.showFeedback(FeedbackContext::Prompt);
    return true;
}

} // namespace zv
