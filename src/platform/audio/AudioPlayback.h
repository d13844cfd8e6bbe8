#pragma once
// Output of a recording: one graph plays segments of a file through a fixed gain to the default
// output, like a player feeding an equaliser whose only setting is its overall gain. A graph is
// driven from one serial queue; its `configurationChanged` tells that the outputs changed (a device
// plugged in or removed) and the owner rebuilds its graph.

#include "platform/PlatformChoice.h"
#include "platform/audiofile/AudioFile.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AudioPlaybackGraph : public QObject {
    Q_OBJECT
public:
    ~AudioPlaybackGraph() override = default;

    // Starts the output; may fail (no device, no sound server).
    virtual std::expected<void, QString> start() = 0;
    virtual bool isRunning() const = 0;
    // Holds the output; the graph and its player keep their state.
    virtual void pause() = 0;
    virtual void stop() = 0;

    // Queues frames [startFrame, startFrame + frameCount) of the recording behind what is queued.
    virtual void scheduleSegment(std::int64_t startFrame, std::uint32_t frameCount) = 0;
    virtual void play() = 0;
    // Drops the queued segments; the player's time starts again at the next play.
    virtual void stopPlayer() = 0;
    // Frames of the queued audio rendered since the player started, while it plays.
    virtual std::optional<std::int64_t> playerSampleTime() const = 0;

Q_SIGNALS:
    // The outputs changed; emitted on any thread: connect directly.
    void configurationChanged();
};

class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
    // A graph reading `source` (its own reader of the recording) at `gainDb`.
    virtual std::unique_ptr<AudioPlaybackGraph> makeGraph(std::unique_ptr<AudioFileReader> source,
                                                          float gainDb) = 0;
};

std::shared_ptr<AudioPlayback> makeAudioPlayback(PlatformChoice choice);

} // namespace zv
