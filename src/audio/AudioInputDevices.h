#pragma once
// The device catalogue of dictation input: devices with input streams, their display labels, the
// system default input, whether a UID names any device at all, the lid state, and what to record
// from while the lid is closed and the built-in microphone is the chosen one. Aggregate devices of
// the app's own other-audio silencer and the system's own default aggregates never count as input.
// Nothing is cached: every call asks the backend afresh.

#include "platform/audio/AudioCapture.h"
#include "platform/lid/LidSensor.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

// Every aggregate device the other-audio silencer creates has a UID with this prefix.
inline constexpr char kSilencerDeviceUIDPrefix[] = "at.qelto.zelvan.fremdton-sperre.";
bool isSilencerDeviceUID(const QString& uid);
// Default aggregates the system makes for itself carry this prefix in their name or UID.
inline constexpr char kSystemAggregatePrefix[] = "CADefaultDeviceAggregate";

// The input devices and the system default input, as the settings and first-run pages read them
// (from any thread).
class InputDeviceCatalogue {
public:
    virtual ~InputDeviceCatalogue() = default;
    // Empty when the list cannot be read.
    virtual std::vector<AudioInputDevice> inputDevices() const = 0;
    virtual std::optional<QString> defaultInputUID() const = 0;
};

class AudioInputDevices final : public InputDeviceCatalogue {
public:
    // What to record from while the lid is closed.
    struct Switched {
        AudioInputDevice device;
        QString label;
        bool operator==(const Switched&) const = default;
    };
    // Nothing to do: the lid is open or unreadable, no built-in input, or another microphone is chosen.
    struct NotApplicable {
        bool operator==(const NotApplicable&) const = default;
    };
    // The built-in microphone is chosen, the lid is closed, and no usable external input exists.
    struct NoCandidate {
        bool operator==(const NoCandidate&) const = default;
    };
    // As above, but several external inputs qualify and none is the system default.
    struct Ambiguous {
        bool operator==(const Ambiguous&) const = default;
    };
    using ClamshellResolution = std::variant<Switched, NotApplicable, NoCandidate, Ambiguous>;

    explicit AudioInputDevices(std::shared_ptr<AudioCapture> capture,
                               std::shared_ptr<LidSensor> lid = nullptr);

    std::vector<AudioInputDevice> inputDevices() const override;
    AudioDevicePresence deviceID(const QString& uid) const;
    std::optional<QString> defaultInputUID() const override;
    // True (open), false (closed), nothing when it cannot be read.
    std::optional<bool> isLidOpen() const;
    // `selectedUID` is absent when the user chose the system default.
    ClamshellResolution resolveClamshell(const std::optional<QString>& selectedUID,
                                         std::optional<bool> lidOpen) const;

    // The name, a counter among equally named devices of `devices` (by UID order), then the
    // built-in and virtual suffixes.
    static QString label(const AudioInputDevice& device, const std::vector<AudioInputDevice>& devices);
    // The same decision on given answers.
    static ClamshellResolution resolveClamshell(const std::optional<QString>& selectedUID,
                                                std::optional<bool> lidOpen,
                                                const std::vector<AudioInputDevice>& devices,
                                                const std::optional<QString>& defaultInputUID);

private:
    std::shared_ptr<AudioCapture> capture_;
    std::shared_ptr<LidSensor> lid_;
};

} // namespace zv
