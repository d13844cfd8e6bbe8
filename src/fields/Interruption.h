#pragma once
// What stops focus work: a one-way interruption flag, the watch that raises it when the user's
// session goes away (sleep, screens asleep, another user, a locked screen, lost accessibility),
// and the counters of the user's own key presses and clicks.

#include "foundation/Cancellable.h"
#include "paste/TextModule.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

// Raised once, never cleared; shared between the owner, handlers and accessibility work.
class Interruption {
public:
    void raise();
    bool isRaised() const;

private:
    mutable std::mutex mutex_;
    bool raised_ = false;
};

// Signals on the main queue whenever the session stops being the user's; removes its observers
// when destroyed.
class LifecycleWatch : public QObject {
    Q_OBJECT
public:
    LifecycleWatch(Workspace& workspace, std::shared_ptr<Accessibility> accessibility);
    ~LifecycleWatch() override;

Q_SIGNALS:
    void sessionLeft();

private:
    std::vector<QMetaObject::Connection> connections_;
    std::vector<Cancellable> pending_;
};

// The user's own key presses (counted by the key-event tap) and clicks (from the input devices).
class UserInputObserver {
public:
    using Snapshot = UserInputSnapshot;

    explicit UserInputObserver(std::shared_ptr<InputState> inputState);
    // The instance the application object installed.
    static UserInputObserver* shared();
    static void setShared(UserInputObserver* observer);

    Snapshot snapshot() const;
    // The key-event tap's duties: each user key-down it neither passes as our own nor consumes,
    // and each install, teardown or system disable of the tap.
    void noteKeyDown();
    void noteTap(bool active);

private:
    std::shared_ptr<InputState> input_;
    mutable std::mutex mutex_;
    std::uint64_t keys_ = 0;
    std::uint64_t generation_ = 0;
    bool tapActive_ = false;
};

// The counters of the observer the application object installed; none installed: not observed.
class ObservedUserInput final : public UserInputCounters {
public:
    UserInputSnapshot inputSnapshot() const override;
};

} // namespace zv
