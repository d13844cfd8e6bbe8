#include "audio/CaptureFailure.h"

#include <QCoreApplication>

namespace zv {

namespace detail_CaptureFailure {

QString tr(const char* text) {
    return QCoreApplication::translate("Capture", text);
}

constexpr std::array<const char*, 8> kFailureRaw{
    "deviceDisconnected",    "inputUnavailable", "startFailed",    "stalled", "silence",
    "reconfigurationFailed", "permissionDenied", "restartRequired"};
constexpr std::array<const char*, 3> kSignalRaw{"noData", "silence", "signal"};

} // namespace detail_CaptureFailure

QString toRaw(CaptureFailure failure) {
    return QString::fromLatin1(detail_CaptureFailure::kFailureRaw[std::size_t(failure)]);
}

std::optional<CaptureFailure> captureFailureFromRaw(const QString& raw) {
    for (const CaptureFailure f : kAllCaptureFailures)
        if (toRaw(f) == raw)
            return f;
    return std::nullopt;
}

QString title(CaptureFailure failure) {
    using detail_CaptureFailure::tr;
    switch (failure) {
    case CaptureFailure::deviceDisconnected:
        return QCoreApplication::translate("Capture", "Mikrofon nicht verbunden");
    case CaptureFailure::inputUnavailable:
        return QCoreApplication::translate("Capture", "Mikrofon gerade nicht verfügbar");
    case CaptureFailure::startFailed:
        return QCoreApplication::translate("Capture", "Aufnahme nicht gestartet");
    case CaptureFailure::stalled:
    case CaptureFailure::reconfigurationFailed:
        return QCoreApplication::translate("Capture", "Aufnahme unterbrochen");
    case CaptureFailure::silence:
        return QCoreApplication::translate("Capture", "Kein Ton vom Mikrofon");
    case CaptureFailure::permissionDenied:
        return QCoreApplication::translate("Capture", "Mikrofon-Zugriff fehlt");
    case CaptureFailure::restartRequired:
        return QCoreApplication::translate("Capture", "Aufnahme nicht möglich");
    }
    return {};
}

std::optional<QString> hint(CaptureFailure failure) {
    if (failure == CaptureFailure::restartRequired)
        return QCoreApplication::translate("Capture", "Ein Neustart von ZelvanVoice behebt das.");
    return std::nullopt;
}

QString toRaw(CaptureEvidence::Signal signal) {
    return QString::fromLatin1(detail_CaptureFailure::kSignalRaw[std::size_t(signal)]);
}

std::optional<CaptureEvidence::Signal> captureSignalFromRaw(const QString& raw) {
    for (std::size_t i = 0; i < detail_CaptureFailure::kSignalRaw.size(); ++i)
        if (raw == QLatin1String(detail_CaptureFailure::kSignalRaw[i]))
            return CaptureEvidence::Signal(i);
    return std::nullopt;
}

std::optional<CaptureNoticePolicy::Notice> CaptureNoticePolicy::decide(CaptureEvidence::Signal signal,
                                                                       bool hasText, bool captureFailed,
                                                                       const CaptureTiming& timing) {
    using Signal = CaptureEvidence::Signal;
    const bool realAttempt = timing.unknown || (signal == Signal::signal && hasText) || captureFailed ||
                             timing.recordedSeconds >= 2.5 ||
                             (timing.micLiveSeconds && *timing.micLiveSeconds >= 0.8);
    if (!realAttempt) {
        if (signal == Signal::signal)
            consecutiveMissingAudio = 0;
        return Notice::tooShort;
    }
    if (signal == Signal::signal) {
        consecutiveMissingAudio = 0;
        if (hasText || captureFailed)
            return std::nullopt;
        if (timing.unknown)
            return Notice::noText;
        if (!timing.speechDb || *timing.speechDb < -55.0)
            return Notice::barelyHeard;
        return Notice::noText;
    }
    ++consecutiveMissingAudio;
    if (captureFailed)
        return std::nullopt;
    return consecutiveMissingAudio >= 2 ? Notice::stillNoAudio : Notice::noAudio;
}

QString CaptureNoticePolicy::title(Notice notice) {
    using detail_CaptureFailure::tr;
    switch (notice) {
    case Notice::noText:
        return QCoreApplication::translate("Capture", "Kein Text erkannt");
    case Notice::noAudio:
        return QCoreApplication::translate("Capture", "Kein Ton vom Mikrofon");
    case Notice::stillNoAudio:
        return QCoreApplication::translate("Capture", "Weiterhin kein Ton vom Mikrofon");
    case Notice::tooShort:
        return QCoreApplication::translate("Capture", "Zu kurz");
    case Notice::barelyHeard:
        return QCoreApplication::translate("Capture", "Kaum etwas gehört");
    }
    return {};
}

std::optional<QString> CaptureNoticePolicy::hint(Notice notice, bool startToneAudible,
                                                 const std::optional<QString>& deviceName) {
    using detail_CaptureFailure::tr;
    switch (notice) {
    case Notice::stillNoAudio:
        return QCoreApplication::translate("Capture", "Ein Neustart von ZelvanVoice hilft meist.");
    case Notice::tooShort:
        return startToneAudible
                   ? QCoreApplication::translate("Capture", "Halte die Taste und sprich nach dem Ton.")
                   : QCoreApplication::translate("Capture",
                                                 "Halte die Taste und sprich, sobald der Punkt grün ist.");
    case Notice::barelyHeard:
        if (deviceName)
            return QCoreApplication::translate("Capture", "Mikrofon: %1").arg(*deviceName);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace zv
