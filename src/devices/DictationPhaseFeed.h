#pragma once
// The dictation's phase as dictation devices follow it: their lights show it and their press
// state is forgotten when a dictation ends. The dictation session assigns it; every assignment
// reaches every subscriber, a repeat of the current value included. Main thread.

#include <functional>
#include <map>

namespace zv {

class DictationPhaseFeed {
public:
    enum class Phase { idle, connecting, recording, finalizing, refining, assisting, cancelling, rescuing };
    using Subscription = int;

    Phase phase() const { return phase_; }
    void setPhase(Phase phase) {
        phase_ = phase;
        const auto copy = subscribers_;
        for (const auto& [id, fn] : copy)
            if (subscribers_.count(id))
                fn(phase);
    }
    // Delivers the current phase at once, then every assignment.
    Subscription subscribe(std::function<void(Phase)> fn) {
        const Subscription id = ++next_;
        subscribers_.emplace(id, fn);
        fn(phase_);
        return id;
    }
    void unsubscribe(Subscription id) { subscribers_.erase(id); }

private:
    Phase phase_ = Phase::idle;
    Subscription next_ = 0;
    std::map<Subscription, std::function<void(Phase)>> subscribers_;
};

} // namespace zv
