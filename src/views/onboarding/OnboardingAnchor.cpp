#include "views/onboarding/OnboardingAnchor.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QtQml/qqml.h>

#include <cmath>

namespace zv {

bool OnboardingTapSequencer::tap() {
    const Duration now = clock_.uptime();
    tapCount_ = lastTap_ && now - *lastTap_ < kWindow ? tapCount_ + 1 : 1;
    lastTap_ = now;
    if (tapCount_ < kNeeded)
        return false;
    tapCount_ = 0;
    lastTap_.reset();
    return true;
}

void OnboardingSecrets::setActions(QObject* actions) {
    if (actions_ == actions)
        return;
    actions_ = actions;
    Q_EMIT actionsChanged();
}

OnboardingSecretActions* OnboardingSecrets::find(const QQuickItem* item) {
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        auto* secrets =
            qobject_cast<OnboardingSecrets*>(qmlAttachedPropertiesObject<OnboardingSecrets>(i, false));
        if (secrets && secrets->actions())
            return dynamic_cast<OnboardingSecretActions*>(secrets->actions());
    }
    return nullptr;
}

OnboardingBrandAnchorModel::OnboardingBrandAnchorModel(QObject* parent)
    : QObject(parent), sequencer_(Scheduler::current().clock()) {}

OnboardingBrandAnchorModel::~OnboardingBrandAnchorModel() {
    longPress_.cancel();
}

void OnboardingBrandAnchorModel::setItem(QQuickItem* item) {
    if (item_ == item)
        return;
    item_ = item;
    Q_EMIT itemChanged();
}

void OnboardingBrandAnchorModel::tap() {
    const bool completed = sequencer_.tap();
    Q_EMIT tapCountChanged();
    if (!completed)
        return;
    if (OnboardingSecretActions* actions = OnboardingSecrets::find(item_))
        actions->secretSkip();
}

void OnboardingBrandAnchorModel::pressStarted(double x, double y) {
    pressX_ = x;
    pressY_ = y;
    longPress_.cancel();
    longPress_ = Scheduler::current().after(MainQueue::instance(), kLongPress, [self = QPointer(this)] {
        if (self)
            self->longPressCompleted();
    });
}

void OnboardingBrandAnchorModel::pressMoved(double x, double y) {
    if (std::hypot(x - pressX_, y - pressY_) > kMaxMovement)
        longPress_.cancel();
}

void OnboardingBrandAnchorModel::pressEnded() {
    longPress_.cancel();
}

void OnboardingBrandAnchorModel::longPressCompleted() {
    if (OnboardingSecretActions* actions = OnboardingSecrets::find(item_))
        actions->secretDictationUnlock();
    setPulse(true);
    MainQueue::instance().asyncAfter(kPulseUp, [self = QPointer(this)] {
        if (self)
            self->setPulse(false);
    });
}

void OnboardingBrandAnchorModel::setPulse(bool on) {
    if (pulse_ == on)
        return;
    pulse_ = on;
    Q_EMIT pulseChanged();
}

} // namespace zv
