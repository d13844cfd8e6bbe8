#include "platform/audio/qt/QtTonePlayer.h"

#include <QSoundEffect>
#include <QUrl>

namespace zv {

namespace detail_QtTonePlayer {

class Player final : public TonePlayer {
public:
    Player(const QUrl& url, Duration duration, float volume) : duration_(duration) {
        effect_.setSource(url);
        effect_.setVolume(volume);
    }
    Duration duration() const override { return duration_; }
    float volume() const override { return effect_.volume(); }
    void setVolume(float volume) override { effect_.setVolume(volume); }
    void rewind() override {
        if (effect_.isPlaying())
            effect_.stop();
    }
    // A play while the effect is still loading sounds once it is ready.
    void play() override { effect_.play(); }
    void stop() override { effect_.stop(); }
    bool isPlaying() const override { return effect_.isPlaying(); }

private:
    QSoundEffect effect_;
    Duration duration_;
};

} // namespace detail_QtTonePlayer

std::unique_ptr<TonePlayer> QtTonePlayback::load(const QString& path, float volume) {
    const auto facts = inspectWavFile(path);
    if (!facts)
        return nullptr;
    const QUrl url =
        path.startsWith(QLatin1String(":/")) ? QUrl(QLatin1String("qrc") + path) : QUrl::fromLocalFile(path);
    return std::make_unique<detail_QtTonePlayer::Player>(url, facts->duration, volume);
}

} // namespace zv
