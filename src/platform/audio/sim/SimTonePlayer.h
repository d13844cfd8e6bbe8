#pragma once
// Tones that play into a log: every play and stop is noted with the uptime it happened at.
// Files are read and checked like the real player does, so a missing or broken file loads nothing.

#include "platform/audio/TonePlayer.h"

#include <mutex>
#include <vector>

namespace zv::sim {

class SimTonePlayback final : public TonePlayback, public std::enable_shared_from_this<SimTonePlayback> {
public:
    struct Event {
        QString path;
        enum Kind { Play, Stop } kind;
        float volume;
        Duration at;
        bool operator==(const Event&) const = default;
    };

    std::unique_ptr<TonePlayer> load(const QString& path, float volume) override;

    std::vector<Event> events() const;
    void clearEvents();
    int loads() const;

    void note(Event event);

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    int loads_ = 0;
};

} // namespace zv::sim
