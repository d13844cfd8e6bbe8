#pragma once
// What the capture side tells the rest of the app about a recording: why it had to end, what kind
// of signal it delivered, and which microphone notice (if any) follows a finished dictation.

#include <QString>

#include <array>
#include <optional>

namespace zv {

enum class CaptureFailure {
    deviceDisconnected,
    inputUnavailable,
    startFailed,
    stalled,
    silence,
    reconfigurationFailed,
    permissionDenied,
    restartRequired,
};

inline constexpr std::array kAllCaptureFailures{
    CaptureFailure::deviceDisconnected,
    CaptureFailure::inputUnavailable,
    CaptureFailure::startFailed,
    CaptureFailure::stalled,
    CaptureFailure::silence,
    CaptureFailure::reconfigurationFailed,
    CaptureFailure::permissionDenied,
    CaptureFailure::restartRequired,
};

// The raw value is the case name; it is what diagnostic events carry as "reason".
QString toRaw(CaptureFailure failure);
std::optional<CaptureFailure> captureFailureFromRaw(const QString& raw);
QString title(CaptureFailure failure);
// Only restartRequired has a second line.
std::optional<QString> hint(CaptureFailure failure);

struct CaptureEvidence {
    // Within one recording the signal only moves noData -> silence -> signal.
    enum class Signal { noData, silence, signal };
    Signal signal = Signal::noData;
    bool operator==(const CaptureEvidence&) const = default;
};

QString toRaw(CaptureEvidence::Signal signal);
std::optional<CaptureEvidence::Signal> captureSignalFromRaw(const QString& raw);

// Timing of a finished dictation as the session measured it.
struct CaptureTiming {
    double recordedSeconds = 0;
    std::optional<double> micLiveSeconds;
    std::optional<double> speechDb;
    bool unknown = false;
    bool operator==(const CaptureTiming&) const = default;
};

// Decides after each dictation whether the user hears about the microphone. One instance lives as
// long as the app, so repeated dictations without sound escalate the notice.
struct CaptureNoticePolicy {
    enum class Notice { noText, noAudio, stillNoAudio, tooShort, barelyHeard };

    int consecutiveMissingAudio = 0;

    std::optional<Notice> decide(CaptureEvidence::Signal signal, bool hasText, bool captureFailed,
                                 const CaptureTiming& timing);

    static QString title(Notice notice);
    static std::optional<QString> hint(Notice notice, bool startToneAudible,
                                       const std::optional<QString>& deviceName);
};

} // namespace zv
