#include "platform/audio/qt/QtTonePlayer.h"

#include "foundation/Cancellable.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/audio/qt/QtSinkHost.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <mutex>

namespace zv {

namespace detail_QtTonePlayer {

// The output's format: the tones' own.
constexpr int kRate = 48000;
// What the output holds ahead: a tone is heard this long after its play (the sound server's
// default would hold two seconds).
constexpr int kBufferFrames = kRate * 60 / 1000;
// How long the output runs on in silence after the last tone before it is suspended.
constexpr Duration kIdleBeforeSuspend = std::chrono::seconds(2);

std::vector<float> decodeMono(const QByteArray& wav, int rate) {
    const std::optional<WavFacts> facts = inspectWav(wav);
    if (!facts)
        return {};
    const int bytes = facts->bitsPerSample / 8;
    const qint64 frames = facts->dataBytes / (qint64(bytes) * facts->channels);
    const auto* data = reinterpret_cast<const uchar*>(wav.constData()) + facts->dataOffset;
    auto sampleAt = [&](qint64 index) -> float {
        const uchar* p = data + index * bytes;
        if (facts->isFloat)
            return qFromLittleEndian<float>(p);
        switch (bytes) {
        case 1:
            return (float(*p) - 128.0f) / 128.0f;
        case 2:
            return float(qFromLittleEndian<qint16>(p)) / 32768.0f;
        case 3:
            return float(qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8) /
                   8388608.0f;
        default:
            return float(double(qFromLittleEndian<qint32>(p)) / 2147483648.0);
        }
    };
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (qint64 frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < facts->channels; ++channel)
            sum += sampleAt(frame * facts->channels + channel);
        mono[std::size_t(frame)] = sum / float(facts->channels);
    }
    if (facts->sampleRate == rate || mono.empty())
        return mono;
    const double step = double(facts->sampleRate) / rate;
    std::vector<float> resampled(static_cast<std::size_t>(double(mono.size()) / step));
    for (std::size_t i = 0; i < resampled.size(); ++i) {
        const double at = double(i) * step;
        const auto left = std::size_t(at);
        const auto right = std::min(left + 1, mono.size() - 1);
        const float t = float(at - double(left));
        resampled[i] = mono[left] * (1 - t) + mono[right] * t;
    }
    return resampled;
}

struct Voice {
    std::vector<float> samples;
    float volume = 1;
    // The next sample to mix; none while silent.
    std::optional<std::size_t> position;
};

// What the output thread mixes from, guarded by its mutex.
struct Voices final : QtSinkSource {
    std::mutex mutex;
    std::vector<std::shared_ptr<Voice>> sounding;

    void pullFrames(float* out, std::int64_t frames, std::int64_t) override {
        std::fill(out, out + frames, 0.0f);
        std::lock_guard lock(mutex);
        for (const std::shared_ptr<Voice>& voice : sounding) {
            std::size_t& at = *voice->position;
            const auto count = std::min(std::size_t(frames), voice->samples.size() - at);
            for (std::size_t i = 0; i < count; ++i)
                out[i] += voice->samples[at + i] * voice->volume;
            at += count;
        }
        std::erase_if(sounding, [](const std::shared_ptr<Voice>& voice) {
            if (*voice->position < voice->samples.size())
                return false;
            voice->position.reset();
            return true;
        });
    }
};

class Mixer final : public std::enable_shared_from_this<Mixer> {
public:
    Mixer()
        : queue_(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.tones-out"))), host_(queue_),
          voices_(std::make_shared<Voices>()) {}
    ~Mixer() { idleCheck_.cancel(); }

    void play(const std::shared_ptr<Voice>& voice) {
        {
            std::lock_guard lock(voices_->mutex);
            if (!voice->position)
                voices_->sounding.push_back(voice);
            voice->position = 0;
        }
        if (!running_) {
            const auto started = host_.start(kRate, 1, voices_, kBufferFrames);
            // Without an output the tone stays unheard; the next play tries again.
            running_ = started.has_value();
        }
        if (running_)
            suspendWhenIdle();
    }

    void stop(const std::shared_ptr<Voice>& voice) {
        std::lock_guard lock(voices_->mutex);
        voice->position.reset();
        std::erase(voices_->sounding, voice);
    }

    bool isPlaying(const Voice& voice) const {
        std::lock_guard lock(voices_->mutex);
        return voice.position.has_value();
    }

    float volume(const Voice& voice) const {
        std::lock_guard lock(voices_->mutex);
        return voice.volume;
    }

    void setVolume(Voice& voice, float volume) {
        std::lock_guard lock(voices_->mutex);
        voice.volume = volume;
    }

private:
    void suspendWhenIdle() {
        idleCheck_.cancel();
        idleCheck_ =
            Scheduler::current().after(MainQueue::instance(), kIdleBeforeSuspend, [weak = weak_from_this()] {
                auto self = weak.lock();
                if (!self)
                    return;
                bool sounding = false;
                {
                    std::lock_guard lock(self->voices_->mutex);
                    sounding = !self->voices_->sounding.empty();
                }
                if (sounding) {
                    self->suspendWhenIdle();
                } else {
                    self->host_.suspend();
                    self->running_ = false;
                }
            });
    }

    std::shared_ptr<EventLoopQueue> queue_;
    QtSinkHost host_;
    std::shared_ptr<Voices> voices_;
    bool running_ = false;
    Cancellable idleCheck_;
};

class Player final : public TonePlayer {
public:
    Player(std::shared_ptr<Mixer> mixer, std::vector<float> samples, Duration duration, float volume)
        : mixer_(std::move(mixer)), voice_(std::make_shared<Voice>()), duration_(duration) {
        voice_->samples = std::move(samples);
        voice_->volume = volume;
    }
    ~Player() override { mixer_->stop(voice_); }

    Duration duration() const override { return duration_; }
    float volume() const override { return mixer_->volume(*voice_); }
    void setVolume(float volume) override { mixer_->setVolume(*voice_, volume); }
    void rewind() override { mixer_->stop(voice_); }
    void play() override { mixer_->play(voice_); }
    void stop() override { mixer_->stop(voice_); }
    bool isPlaying() const override { return mixer_->isPlaying(*voice_); }

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<Voice> voice_;
    Duration duration_;
};

} // namespace detail_QtTonePlayer

QtTonePlayback::QtTonePlayback() : mixer_(std::make_shared<detail_QtTonePlayer::Mixer>()) {}

QtTonePlayback::~QtTonePlayback() = default;

std::unique_ptr<TonePlayer> QtTonePlayback::load(const QString& path, float volume) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    const std::optional<WavFacts> facts = inspectWav(bytes);
    if (!facts)
        return nullptr;
    std::vector<float> samples = detail_QtTonePlayer::decodeMono(bytes, detail_QtTonePlayer::kRate);
    return std::make_unique<detail_QtTonePlayer::Player>(mixer_, std::move(samples), facts->duration, volume);
}

} // namespace zv
