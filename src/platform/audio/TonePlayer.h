#pragma once
// Short prepared sounds (the dictation tones): loaded once from a WAV resource, then played
// from the start as often as needed. Loading answers nothing when the file is missing or is no
// WAV the player can read.

#include "base/Clock.h"
#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    // Length of the sound.
    virtual Duration duration() const = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    // Back to the start, so that the next play sounds the whole tone.
    virtual void rewind() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

class TonePlayback {
public:
    virtual ~TonePlayback() = default;
    // `path` is a file path or a resource path (":/…").
    virtual std::unique_ptr<TonePlayer> load(const QString& path, float volume) = 0;
};

std::shared_ptr<TonePlayback> makeTonePlayback(PlatformChoice choice);

// The format facts of a PCM or float WAV, or nothing when the bytes are no such file.
struct WavFacts {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;
    Duration duration{};
};
std::optional<WavFacts> inspectWav(const QByteArray& bytes);
// Reads the file at `path` and inspects it.
std::optional<WavFacts> inspectWavFile(const QString& path);

} // namespace zv
