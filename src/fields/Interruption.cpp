#include "fields/Interruption.h"

#include "foundation/MainQueue.h"

#include <QObject>
#include <QPointer>

namespace zv::detail_Interruption {
inline UserInputObserver* sharedObserver = nullptr;
}

namespace zv {

void Interruption::raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
}
bool Interruption::isRaised() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

LifecycleWatch::LifecycleWatch(Workspace& workspace, std::shared_ptr<Accessibility> accessibility) {
    for (auto signal : {&Workspace::willSleep, &Workspace::screensDidSleep,
                        &Workspace::sessionDidResignActive, &Workspace::screenLocked})
        connections_.push_back(QObject::connect(
            &workspace, signal, this, [this] { Q_EMIT sessionLeft(); }, Qt::QueuedConnection));
    // The permission may be withdrawn: look again a moment later, when the change has settled.
    std::weak_ptr<Accessibility> ax = accessibility;
    connections_.push_back(
        QObject::connect(&workspace, &Workspace::accessibilityApiChanged, this, [this, ax] {
            pending_.push_back(MainQueue::instance().asyncAfter(
                std::chrono::milliseconds(200), [self = QPointer<LifecycleWatch>(this), ax] {
                    auto a = ax.lock();
                    if (self && (!a || !a->isProcessTrusted()))
                        Q_EMIT self->sessionLeft();
                }));
        }));
}

LifecycleWatch::~LifecycleWatch() {
    for (const auto& c : connections_)
        QObject::disconnect(c);
    for (const auto& p : pending_)
        p.cancel();
}

UserInputObserver::UserInputObserver(std::shared_ptr<InputState> inputState)
    : input_(std::move(inputState)) {}

UserInputSnapshot ObservedUserInput::inputSnapshot() const {
    const UserInputObserver* observer = UserInputObserver::shared();
    return observer ? observer->snapshot() : UserInputSnapshot{};
}

UserInputObserver* UserInputObserver::shared() {
    return detail_Interruption::sharedObserver;
}
void UserInputObserver::setShared(UserInputObserver* observer) {
    detail_Interruption::sharedObserver = observer;
}

UserInputObserver::Snapshot UserInputObserver::snapshot() const {
    Snapshot s;
    {
        std::lock_guard lock(mutex_);
        s.keys = keys_;
        s.generation = generation_;
        s.observing = tapActive_;
    }
    s.clicks = input_ ? input_->mouseDownCount() : 0;
    return s;
}

void UserInputObserver::noteKeyDown() {
    std::lock_guard lock(mutex_);
    ++keys_;
}

void UserInputObserver::noteTap(bool active) {
    std::lock_guard lock(mutex_);
    ++generation_;
    tapActive_ = active;
}

} // namespace zv
