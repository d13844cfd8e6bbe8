#include "platform/events/sim/SimKeyEvents.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCoreApplication>

namespace zv::sim {

struct SimKeyEvents::State {
    std::vector<RawKeyEvent> posted;
    bool sourcesRefused = false;
    std::optional<SimKeyEvents::RefusedEvents> eventRefused;
    std::map<int, KeyEventSink*> global;
    std::map<int, KeyEventSink*> local;
    int nextMonitor = 0;
    QHash<qint64, QString> names;

    void deliver(const RawKeyEvent& event, bool ownWindow, const std::weak_ptr<State>& self) {
        // Monitors hear events on the main thread, after the poster has returned.
        MainQueue::instance().post([self, event, ownWindow] {
            const auto state = self.lock();
            if (!state)
                return;
            const auto global = state->global;
            for (const auto& [id, sink] : global)
                if (state->global.contains(id))
                    sink->keyEvent(event);
            if (!ownWindow)
                return;
            const auto local = state->local;
            for (const auto& [id, sink] : local)
                if (state->local.contains(id))
                    sink->keyEvent(event);
        });
    }
};

namespace detail_SimKeyEvents {

class Source final : public KeyEventSource {
public:
    Source(std::weak_ptr<SimKeyEvents::State> state, std::uint64_t userData)
        : state_(std::move(state)), userData_(userData) {}

    bool post(std::span<const RawKeyEvent> events) override { return postFrom(state_, userData_, events); }

    // The first event at once, each further one a pause after the one before, on scheduler timers.
    bool postPaced(std::span<const RawKeyEvent> events, Duration pause) override {
        if (events.empty() || !canPost(events))
            return false;
        if (!post(events.first(1)))
            return false;
        for (std::size_t step = 1; step < events.size(); ++step)
            Scheduler::current().after(MainQueue::instance(), pause * static_cast<int>(step),
                                       [state = state_, userData = userData_, event = events[step]] {
                                           postFrom(state, userData, std::span(&event, 1));
                                       });
        return true;
    }

    static bool postFrom(const std::weak_ptr<SimKeyEvents::State>& weakState, std::uint64_t userData,
                         std::span<const RawKeyEvent> events) {
        const auto state = weakState.lock();
        if (!state)
            return false;
        std::vector<RawKeyEvent> made;
        made.reserve(events.size());
        for (RawKeyEvent event : events) {
            event.userData = userData;
            event.sourcePid = QCoreApplication::applicationPid();
            event.sourceState = kPrivateState;
            if (state->eventRefused && state->eventRefused->matches(event))
                return false;
            made.push_back(std::move(event));
        }
        for (const auto& event : made) {
            state->posted.push_back(event);
            state->deliver(event, false, weakState);
        }
        return true;
    }

    bool canPost(std::span<const RawKeyEvent> events) override {
        const auto state = state_.lock();
        if (!state)
            return false;
        for (RawKeyEvent event : events) {
            event.userData = userData_;
            if (state->eventRefused && state->eventRefused->matches(event))
                return false;
        }
        return true;
    }

private:
    std::weak_ptr<SimKeyEvents::State> state_;
    std::uint64_t userData_;
};

class Monitor final : public KeyMonitor {
public:
    Monitor(std::weak_ptr<SimKeyEvents::State> state, int id, bool global)
        : state_(std::move(state)), id_(id), global_(global) {}
    ~Monitor() override {
        if (const auto state = state_.lock())
            (global_ ? state->global : state->local).erase(id_);
    }

private:
    std::weak_ptr<SimKeyEvents::State> state_;
    int id_;
    bool global_;
};

} // namespace detail_SimKeyEvents

SimKeyEvents::SimKeyEvents() : state_(std::make_shared<State>()) {}
SimKeyEvents::~SimKeyEvents() = default;

std::unique_ptr<KeyEventSource> SimKeyEvents::makeSource(std::uint64_t userData) {
    if (state_->sourcesRefused)
        return nullptr;
    return std::make_unique<detail_SimKeyEvents::Source>(state_, userData);
}

std::unique_ptr<KeyMonitor> SimKeyEvents::addGlobalMonitor(KeyEventSink& sink) {
    const int id = ++state_->nextMonitor;
    state_->global.emplace(id, &sink);
    return std::make_unique<detail_SimKeyEvents::Monitor>(state_, id, true);
}

std::unique_ptr<KeyMonitor> SimKeyEvents::addLocalMonitor(KeyEventSink& sink) {
    const int id = ++state_->nextMonitor;
    state_->local.emplace(id, &sink);
    return std::make_unique<detail_SimKeyEvents::Monitor>(state_, id, false);
}

std::optional<QString> SimKeyEvents::processName(qint64 pid) const {
    if (const auto it = state_->names.constFind(pid); it != state_->names.cend())
        return *it;
    return std::nullopt;
}

const std::vector<RawKeyEvent>& SimKeyEvents::posted() const {
    return state_->posted;
}

void SimKeyEvents::clearPosted() {
    state_->posted.clear();
}

void SimKeyEvents::setSourcesRefused(bool refused) {
    state_->sourcesRefused = refused;
}

void SimKeyEvents::setEventRefused(std::optional<RefusedEvents> refused) {
    state_->eventRefused = refused;
}

void SimKeyEvents::deliverInput(const RawKeyEvent& event, bool ownWindow) {
    state_->deliver(event, ownWindow, state_);
}

void SimKeyEvents::setProcessName(qint64 pid, const QString& name) {
    state_->names.insert(pid, name);
}

} // namespace zv::sim
