#pragma once
// What a dictation hands on when it ends, and what it hands on live: the final text with every
// fact its routing, processing and delivery need (taken from the session at that moment), and a
// final segment of a live dictation.

#include "audio/CaptureFailure.h"
#include "session/DictationEnding.h"
#include "session/DictationRecording.h"
#include "session/DictationSessionTypes.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace zv {

struct DictationResult {
    // A text for the field, or the assistant's answer to a dictated question.
    enum class Kind { text, answer };
    Kind kind = Kind::text;
    QString text;
    std::optional<QUuid> dictationID;

    // The text came from a rescue of the recording; its rescue's record; only part of the
    // dictation came back.
    bool rescued = false;
    std::optional<RescueResult> rescue;
    bool partial = false;

    // The capture: what it heard (no data when it never started), how loud speech was, why it
    // failed, how long it ran; whether failures other than a refused permission stay quiet.
    CaptureEvidence::Signal signal = CaptureEvidence::Signal::noData;
    std::optional<double> speechLevelDb;
    std::optional<CaptureFailure> captureFailure;
    // The stream ended without the service's last word (a loss, a rescue, a salvage); only such a
    // dictation, or one whose capture failed, keeps its recording for an offer.
    bool endedAbnormally = false;
    std::optional<CaptureTimings> timings;
    bool quietCaptureFailures = false;
    // The line the recorder showed when the dictation ended (a lost part, a text without its
    // clean-up), none when it showed none.
    std::optional<QString> noticeMessage;

    // The recording's file, none once it was handed on or removed, and the recording itself for a
    // recovery offer.
    std::optional<QString> audioFile;
    DictationRecording recording;

    // The text before any replacement; the committed text from where an epoch dictation's
    // question to the assistant starts; the tail a delivery appends after an abnormal end.
    QString rawText;
    std::optional<QString> assistantSuffix;
    QString salvageTail;

    // The service's view of the dictation: its id, the diagnostics run's reference (none outside
    // one), whether several languages were heard, and the anchors of a live delivery's end.
    QString sourceDictationId;
    std::optional<QString> diagClientRef;
    bool multilingualDetected = false;
    std::optional<LiveEndAnchors> liveEndAnchors;
    // How many pieces of an epoch dictation's text went out, and how many of them without their
    // clean-up; none outside an epoch dictation.
    struct EpochCleanup {
        int pieces = 0;
        int fallbacks = 0;
        bool operator==(const EpochCleanup&) const = default;
    };
    std::optional<EpochCleanup> epochCleanup;
    // Every piece went out without its clean-up, or every one with it.
    bool textLeftUnprocessed() const {
        return epochCleanup && epochCleanup->pieces >= 1 && epochCleanup->pieces == epochCleanup->fallbacks;
    }
    bool epochTextCleaned() const {
        return epochCleanup && epochCleanup->pieces >= 1 && epochCleanup->fallbacks == 0;
    }

    // The dictation's one end record, for the stage that learns how it ended.
    DictationEnding ending;

    bool operator==(const DictationResult&) const = default;
};

// A final segment of a live dictation: its text, its index, whether it is taken literally (no
// command), and the raw text it was recognised from (none in an epoch dictation).
struct DictationSegment {
    QString text;
    std::optional<qint64> segIdx;
    bool literal = false;
    std::optional<QString> rawText;
    bool operator==(const DictationSegment&) const = default;
};

} // namespace zv
