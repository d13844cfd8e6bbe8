#include "views/onboarding/OnboardingGate.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>

namespace zv {

void OnboardingGate::setUnlocked(bool unlocked) {
    if (unlocked_ == unlocked)
        return;
    const bool wasVisible = hintVisible();
    unlocked_ = unlocked;
    Q_EMIT unlockedChanged();
    if (wasVisible != hintVisible())
        Q_EMIT hintVisibleChanged();
}

void OnboardingGate::press() {
    if (unlocked_) {
        Q_EMIT continued();
        return;
    }
    setShowHint(true);
    ++attempts_;
    Q_EMIT attemptsChanged();
    hintDismiss_.cancel();
    hintDismiss_ = Scheduler::current().after(
        MainQueue::instance(), kHintDuration,
        [self = QPointer(this)] {
            if (self)
                self->setShowHint(false);
        },
        TimeBase::Continuous);
}

void OnboardingGate::setShowHint(bool show) {
    if (showHint_ == show)
        return;
    const bool wasVisible = hintVisible();
    showHint_ = show;
    Q_EMIT showHintChanged();
    if (wasVisible != hintVisible())
        Q_EMIT hintVisibleChanged();
}

} // namespace zv
