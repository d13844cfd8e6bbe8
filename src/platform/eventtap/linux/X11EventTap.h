#pragma once
// The key tap on an X server. XInput2 raw events on the root window show every key and button of
// every device (observed only); passive grabs in synchronous mode on the keys of the configured
// shortcuts, each with the modifiers its shortcuts hold (and, while asked for, Return and keypad
// Enter with any), let the callback decide: a swallowed key stays with us, a passed one is
// replayed to the focused window. A grab another program holds already is reported once and left
// out. Copies are posted through XTest; the keys this process posts come back marked as its own.
// The Menu key plays the Fn key: its grab holds back its presses only and leaves the keyboard
// with the focused window while it is held.

#include "platform/eventtap/EventTap.h"

#include <array>
#include <atomic>
#include <memory>

namespace zv {

// Input counters gathered by the running session from raw events (X keeps none system-wide).
struct X11InputCounters {
    std::array<std::atomic<std::uint32_t>, 26> counters{};
    std::atomic<int> buttonsDown{0};
    std::atomic<double> lastScrollUptime{-1e9};
};

class X11EventTap final : public EventTap {
public:
    X11EventTap();
    bool isTrusted() const override;
    std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                            std::shared_ptr<EventTapSink> sink) override;
    std::uint32_t counter(InputCounter counter) const override;
    bool anyMouseButtonDown() const override;
    double secondsSinceLastScroll() const override;
    bool secureInputEnabled() const override { return false; }
    std::optional<QString> processName(std::int32_t pid) const override;

private:
    std::shared_ptr<X11InputCounters> counters_;
};

} // namespace zv
