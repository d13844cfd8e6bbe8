#pragma once
// The sound around a dictation: the output mute while another program plays, other programs'
// audio, the tones and the refusal sound, and the microphone a start picks (the lid, a dictation
// device's own).

#include "agent/AgentAusgabeGeraete.h"
#include "base/Clock.h"
#include "devices/DictationAudioSeam.h"
#include "foundation/Cancellable.h"

#include <QObject>

#include <memory>
#include <vector>

namespace zv {

class AudioInputDevices;
class DictationTones;
class OtherAudioControl;
class SoundServer;
class TonePlayer;

class DictationAudio final : public AudioSeam, public AgentAusgabeGeraete {
public:
    // The refusal sound is quieter than the tones.
    static constexpr float kRefusalVolume = 0.28f;
    // The silent warm-up's players get their volume back this long after the longest has ended.
    static constexpr Duration kWarmUpRestoreMargin = std::chrono::milliseconds(150);

    // `server` is the sound server the output control talks to: its changes keep the view of the
    // default output current, which a start asks without waiting.
    DictationAudio(OtherAudioControl* audio, DictationTones* tones, AudioInputDevices* inputs,
                   std::shared_ptr<SoundServer> server = nullptr);
    ~DictationAudio() override;

    // The output mute for a dictation: the default output device is muted while another
    // program plays to it, and given back at the end.
    bool outputMuteInForce() const override;
    void restoreOutput() override;
    void muteOutput() override;
    void healPendingUnmutes(const QString& path) override;
    bool otherAudioCanBeSilenced() const override;
    bool otherAudioMutesOutput() const override { return audio_ != nullptr; }
    void muteOtherOutput() override;
    bool captureOrderKnown(const std::optional<QString>& inputDevice) const override;
    bool outputMutedForDictation() const override;
    bool isDefaultOutputWireless() const override;
    bool isDefaultOutputRunning() const override;
    // The default output's identifier as the sound server last reported it; none when unknown.
    std::optional<QString> defaultOutputUID() const;
    // The same, for the reader-aloud.
    std::optional<QString> standardAusgabe() const override { return defaultOutputUID(); }

    // Plays the tones and the refusal sound once at volume 0, so that the first real one starts
    // without the output's wake-up delay.
    void warmUp() override;

    bool otherAudioMuted() const override;
    void restoreOtherAudio() override;
    void resumeOtherAudio() override;
    QString outputRouteLabel() const override;
    std::optional<double> playStartTone() override;
    void playEndTone() override;
    void playRefusalSound() override;
    void playRefusalSoundFromStart() override;
    std::optional<bool> isLidOpen() const override;
    ClamshellAnswer resolveClamshell(const std::optional<QString>& preferredUID,
                                     std::optional<bool> lidOpen) const override;
    QStringList connectedInputDeviceUIDs() const override;
    DeviceMicMatch matchDictationMic(const DictationDeviceProduct& product) const override;

private:
    // What was last heard of the default output: whether it can be muted for a dictation (another
    // program plays to it, it is not muted), its identifier and whether it is wireless (none:
    // unknown).
    struct OutputView {
        bool canBeMuted = false;
        std::optional<QString> uid;
        std::optional<bool> wireless;
        bool running = false;
    };
    // Asks the control again; the answers land in the view on the main queue.
    void refreshOutput();
    // The refusal sound, loaded on first use; absent when it cannot be loaded.
    TonePlayer* refusalSound();

    OtherAudioControl* audio_;
    DictationTones* tones_;
    AudioInputDevices* inputs_;
    std::unique_ptr<TonePlayer> refusal_;
    bool refusalLoaded_ = false;
    std::optional<Cancellable> warmUpRestore_;
    std::shared_ptr<SoundServer> server_;
    std::shared_ptr<OutputView> output_ = std::make_shared<OutputView>();
    std::vector<std::uint64_t> watches_;
    QMetaObject::Connection serverChanged_;
};

} // namespace zv
