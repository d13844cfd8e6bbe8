#include "platform/eventtap/sim/SimEventTap.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace zv::sim {

class SimEventTapSession final : public EventTapSession {
public:
    SimEventTapSession(std::shared_ptr<SimEventTap> owner, std::weak_ptr<EventLoopQueue> queue,
                       std::shared_ptr<EventTapSink> sink)
        : owner_(std::move(owner)), queue_(std::move(queue)), sink_(std::move(sink)) {}
    ~SimEventTapSession() override {
        std::lock_guard lock(owner_->mutex_);
        if (owner_->session_ == this) {
            owner_->session_ = nullptr;
            owner_->callbackSession_ = nullptr;
        }
    }
    bool isEnabled() const override { return enabled_.load(); }
    void setEnabled(bool enabled) override {
        if (enabled) {
            std::lock_guard lock(owner_->mutex_);
            if (owner_->reenableFails_ && everEnabled_)
                return;
        }
        enabled_ = enabled;
        everEnabled_ = everEnabled_ || enabled;
    }
    void setKeyGrabs(const std::vector<KeyGrab>& grabs) override {
        std::lock_guard lock(owner_->mutex_);
        grabs_ = grabs;
    }
    void setReturnGrab(bool grabbed) override {
        std::lock_guard lock(owner_->mutex_);
        returnGrab_ = grabbed;
    }
    bool post(const TapEvent& event, bool fromCallback) override {
        if (fromCallback) {
            owner_->deliver(event);
            return false;
        }
        owner_->inject(event);
        return true;
    }

    std::shared_ptr<SimEventTap> owner_;
    std::weak_ptr<EventLoopQueue> queue_;
    std::shared_ptr<EventTapSink> sink_;
    std::atomic<bool> enabled_{false};
    bool everEnabled_ = false;
    // Grab updates write from the tap thread while a benchmark delivers keys on another thread:
    // off the line of the callback that every key reads.
    alignas(64) std::vector<KeyGrab> grabs_;
    bool returnGrab_ = false;
};

bool SimEventTap::isTrusted() const {
    std::lock_guard lock(mutex_);
    return trusted_;
}

std::unique_ptr<EventTapSession> SimEventTap::create(const std::shared_ptr<EventLoopQueue>& queue,
                                                     std::shared_ptr<EventTapSink> sink) {
    std::lock_guard lock(mutex_);
    if (createFails_)
        return nullptr;
    auto session = std::make_unique<SimEventTapSession>(shared_from_this(), queue, std::move(sink));
    session_ = session.get();
    callbackSession_ = session.get();
    ++sessionsCreated_;
    return session;
}

std::uint32_t SimEventTap::counter(InputCounter counter) const {
    std::lock_guard lock(mutex_);
    return counters_[std::size_t(counter)];
}

bool SimEventTap::anyMouseButtonDown() const {
    std::lock_guard lock(mutex_);
    return buttonDown_;
}

double SimEventTap::secondsSinceLastScroll() const {
    const double now = std::chrono::duration<double>(Scheduler::current().uptime()).count();
    std::lock_guard lock(mutex_);
    return now - lastScrollUptime_;
}

bool SimEventTap::secureInputEnabled() const {
    std::lock_guard lock(mutex_);
    return secureInput_;
}

std::optional<QString> SimEventTap::processName(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    for (const auto& [p, name] : names_)
        if (p == pid)
            return name;
    return std::nullopt;
}

void SimEventTap::setTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
}
void SimEventTap::setCreateFails(bool fails) {
    std::lock_guard lock(mutex_);
    createFails_ = fails;
}
void SimEventTap::setReenableFails(bool fails) {
    std::lock_guard lock(mutex_);
    reenableFails_ = fails;
}
void SimEventTap::setSecureInput(bool enabled) {
    std::lock_guard lock(mutex_);
    secureInput_ = enabled;
}
void SimEventTap::setMouseButtonDown(bool down) {
    std::lock_guard lock(mutex_);
    buttonDown_ = down;
}
void SimEventTap::setProcessName(std::int32_t pid, const QString& name) {
    std::lock_guard lock(mutex_);
    names_.emplace_back(pid, name);
}

void SimEventTap::inject(const TapEvent& event) {
    std::shared_ptr<EventLoopQueue> queue;
    {
        std::lock_guard lock(mutex_);
        if (event.type == TapEvent::Type::keyDown)
            ++counters_[std::size_t(InputCounter::keyDown)];
        if (session_ && session_->isEnabled())
            queue = session_->queue_.lock();
    }
    if (!queue) {
        deliver(event);
        return;
    }
    auto self = shared_from_this();
    queue->post([self, event] {
        std::shared_ptr<EventTapSink> sink;
        {
            std::lock_guard lock(self->mutex_);
            const bool live =
                self->session_ && (self->session_->isEnabled() || event.type > TapEvent::Type::systemDefined);
            if (live)
                sink = self->session_->sink_;
        }
        if (!sink || sink->tapEvent(event) == TapVerdict::pass)
            self->deliver(event);
    });
}

TapVerdict SimEventTap::deliverNow(const TapEvent& event) {
    SimEventTapSession* session = callbackSession_.load(std::memory_order_acquire);
    return session ? session->sink_->tapEvent(event) : TapVerdict::pass;
}

void SimEventTap::typeHidden() {
    std::lock_guard lock(mutex_);
    ++counters_[std::size_t(InputCounter::keyDown)];
}

void SimEventTap::click() {
    std::lock_guard lock(mutex_);
    ++counters_[std::size_t(InputCounter::leftMouseDown)];
}

void SimEventTap::scroll() {
    const double now = std::chrono::duration<double>(Scheduler::current().uptime()).count();
    std::lock_guard lock(mutex_);
    ++counters_[std::size_t(InputCounter::scrollWheel)];
    lastScrollUptime_ = now;
}

void SimEventTap::disableTap(std::optional<TapEvent::Type> notice) {
    std::shared_ptr<EventLoopQueue> queue;
    {
        std::lock_guard lock(mutex_);
        if (!session_)
            return;
        session_->enabled_ = false;
        queue = session_->queue_.lock();
    }
    if (!queue || !notice)
        return;
    auto self = shared_from_this();
    queue->post([self, notice = *notice] {
        std::shared_ptr<EventTapSink> sink;
        {
            std::lock_guard lock(self->mutex_);
            if (self->session_)
                sink = self->session_->sink_;
        }
        if (sink) {
            TapEvent event;
            event.type = notice;
            sink->tapEvent(event);
        }
    });
}

void SimEventTap::deliver(const TapEvent& event) {
    std::lock_guard lock(mutex_);
    delivered_.push_back(event);
}

std::vector<TapEvent> SimEventTap::delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

void SimEventTap::clearDelivered() {
    std::lock_guard lock(mutex_);
    delivered_.clear();
}

std::vector<std::uint16_t> SimEventTap::keyGrabs() const {
    std::vector<std::uint16_t> codes;
    for (const KeyGrab& grab : grabs())
        codes.push_back(grab.keyCode);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

std::vector<KeyGrab> SimEventTap::grabs() const {
    std::lock_guard lock(mutex_);
    return session_ ? session_->grabs_ : std::vector<KeyGrab>{};
}

bool SimEventTap::returnGrabbed() const {
    std::lock_guard lock(mutex_);
    return session_ && session_->returnGrab_;
}

int SimEventTap::sessionsCreated() const {
    std::lock_guard lock(mutex_);
    return sessionsCreated_;
}

bool SimEventTap::hasLiveSession() const {
    std::lock_guard lock(mutex_);
    return session_ && session_->isEnabled();
}

} // namespace zv::sim
