#pragma once
// A scripted keyboard and mouse: tests inject events, read what reached the applications and
// move the system-wide counters by hand. Time comes from the scheduler, so it is virtual in tests.

#include "platform/eventtap/EventTap.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace zv::sim {

class SimEventTapSession;

class SimEventTap final : public EventTap, public std::enable_shared_from_this<SimEventTap> {
public:
    bool isTrusted() const override;
    std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                            std::shared_ptr<EventTapSink> sink) override;
    std::uint32_t counter(InputCounter counter) const override;
    bool anyMouseButtonDown() const override;
    double secondsSinceLastScroll() const override;
    bool secureInputEnabled() const override;
    std::optional<QString> processName(std::int32_t pid) const override;

    // Script.
    void setTrusted(bool trusted);
    void setCreateFails(bool fails);
    void setReenableFails(bool fails);
    void setSecureInput(bool enabled);
    void setMouseButtonDown(bool down);
    void setProcessName(std::int32_t pid, const QString& name);
    // Queues the event on the tap thread, where the callback decides; a passed event reaches the
    // applications (delivered()). Without a live tap it reaches them directly. Key-downs move the
    // key counter.
    void inject(const TapEvent& event);
    // Calls the callback on the calling thread and answers its verdict (benchmarks).
    TapVerdict deliverNow(const TapEvent& event);
    // A key the tap never sees (secure text entry): only the counter moves.
    void typeHidden();
    void click();
    void scroll();
    // The system switches the running tap off and tells it so; without a notice it only switches
    // it off (a notice that never arrived).
    void disableTap(std::optional<TapEvent::Type> notice = TapEvent::Type::tapDisabledByTimeout);

    // Observation.
    std::vector<TapEvent> delivered() const;
    void clearDelivered();
    // The keys of the session's grabs, each once, and the grabs themselves.
    std::vector<std::uint16_t> keyGrabs() const;
    std::vector<KeyGrab> grabs() const;
    bool returnGrabbed() const;
    int sessionsCreated() const;
    bool hasLiveSession() const;

private:
    friend class SimEventTapSession;
    void deliver(const TapEvent& event);

    mutable std::mutex mutex_;
    bool trusted_ = true;
    bool createFails_ = false;
    bool reenableFails_ = false;
    bool secureInput_ = false;
    bool buttonDown_ = false;
    std::array<std::uint32_t, 26> counters_{};
    double lastScrollUptime_ = -1e9;
    std::vector<std::pair<std::int32_t, QString>> names_;
    std::vector<TapEvent> delivered_;
    SimEventTapSession* session_ = nullptr;
    // The same, readable without the lock so that delivering on the calling thread measures the
    // callback and not the script's bookkeeping.
    std::atomic<SimEventTapSession*> callbackSession_{nullptr};
    int sessionsCreated_ = 0;
};

} // namespace zv::sim
