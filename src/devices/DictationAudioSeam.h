#pragma once
// The sound around a dictation as the dictation asks for it: other programs' audio, the tones, and
// the microphone the start picks (the lid, a dictation device's own).

#include "audio/CaptureFailure.h"
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryEvent.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The lid check's answer.
enum class ClamshellResolution { notApplicable, noCandidate, ambiguous, switched };
struct ClamshellAnswer {
    ClamshellResolution resolution = ClamshellResolution::notApplicable;
    QString deviceUID;
    QString label;
};

// A dictation device's own microphone among the inputs.
struct DeviceMicMatch {
    TelemetryEvent::MicMatch match = TelemetryEvent::MicMatch::noMic;
    std::optional<QString> deviceUID;
};

// The sound around a dictation: other programs' audio, the tones, the microphone the start picks.
class AudioSeam {
public:
    virtual ~AudioSeam() = default;
    virtual void warmUp() = 0;
    // The output mute this program put in force, restoring and muting it.
    virtual bool outputMuteInForce() const = 0;
    virtual void restoreOutput() = 0;
    virtual void muteOutput() = 0;
    // Retries unmuting the outputs an earlier dictation left muted; `path` names the occasion
    // ("start").
    virtual void healPendingUnmutes(const QString& path) = 0;
    // The default output runs with another program's sound, is not muted and can be muted.
    virtual bool otherAudioCanBeSilenced() const = 0;
    virtual bool otherAudioMutesOutput() const = 0;
    virtual void muteOtherOutput() = 0;
    // Input (the given device, else the default) and output are both known, wired and different.
    virtual bool captureOrderKnown(const std::optional<QString>& inputDevice) const = 0;
    // Other programs' output as the silencer left it: muted, given back.
    virtual bool otherAudioMuted() const = 0;
    virtual void restoreOtherAudio() = 0;
    // The same output given back at the end tone and when a dictation's audio resumes.
    virtual void resumeOtherAudio() = 0;
    virtual bool outputMutedForDictation() const = 0;
    virtual bool isDefaultOutputWireless() const = 0;
    // Some program plays to the default output now.
    virtual bool isDefaultOutputRunning() const = 0;
    virtual QString outputRouteLabel() const = 0;
    // Plays the start tone; its length in seconds when playing started.
    virtual std::optional<double> playStartTone() = 0;
    virtual void playEndTone() = 0;
    virtual void playRefusalSound() = 0;
    virtual void playRefusalSoundFromStart() = 0;
    // The microphone: the lid, the lid check's answer, the connected inputs, a device's own.
    virtual std::optional<bool> isLidOpen() const = 0;
    virtual ClamshellAnswer resolveClamshell(const std::optional<QString>& preferredUID,
                                             std::optional<bool> lidOpen) const = 0;
    virtual QStringList connectedInputDeviceUIDs() const = 0;
    virtual DeviceMicMatch matchDictationMic(const DictationDeviceProduct& product) const = 0;
};

} // namespace zv
