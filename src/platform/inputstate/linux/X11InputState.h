#pragma once
// The user's input on an X11 desktop: raw key and button presses counted from XInput2 (raw
// events reach every client, whichever window has the focus; the keys this process posts are
// left out), modifiers from XKB. Secure input
// has no flag on X11: it is on while a password field has the focus.

#include "platform/accessibility/Accessibility.h"
#include "platform/inputstate/InputState.h"

#include <QObject>

#include <atomic>
#include <mutex>

namespace zv {

class X11InputState final : public QObject, public InputState {
    Q_OBJECT
public:
    explicit X11InputState(std::shared_ptr<Accessibility> accessibility);
    ~X11InputState() override;

    std::uint64_t keyDownCount() override;
    std::uint32_t mouseDownCount() override;
    std::uint32_t modifierFlags() override;
    bool isSecureEventInputEnabled() override;

private Q_SLOTS:
    void onEvents();

private:
    // Both under the events lock: reads what the server has sent (after a round trip, so that
    // nothing it made before is left on the way).
    void catchUp();
    void takeEvents();

    struct Impl;
    std::unique_ptr<Impl> d;
    std::shared_ptr<Accessibility> accessibility_;
    std::atomic<std::uint64_t> keys_{0};
    std::atomic<std::uint32_t> clicks_{0};
};

} // namespace zv
