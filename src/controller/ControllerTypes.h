#pragma once
// Records the dictation controller shares with its peers: what the assistant, the edit command
// executor, the audio devices and the history hand back and forth with it.

#include "diagnostics/TelemetryEvent.h"
#include "editing/EditOverrideRule.h"
#include "editing/FieldCapability.h"
#include "fields/FieldTypes.h"
#include "history/HistoryStore.h"
#include "rescue/RescueTypes.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace zv {

// The answer panel's live-dictation state and the cursor stage's badge.
enum class AnswerLiveDictation { idle, connecting, recording };
enum class CursorBadge { listening, thinking };

// An assistant answer meant to replace the selection or land at the cursor.
struct AssistantReplacement {
    QString question;
    QString answer;
    bool insertsAtCursor = false;
    // Whether the selection captured for the replacement is still the current one.
    std::function<bool()> selectionIsCurrent;
    bool sameAnswer(const AssistantReplacement& other) const {
        return question == other.question && answer == other.answer;
    }
};

// The app's own most recent insert, unless the user typed or clicked since.
struct OwnInsert {
    QString text;
    std::optional<AXElement> element;
    std::optional<std::int64_t> pid;
};

// What an edit command did to the field (the executor's answer).
struct LiveCommandOutcome {
    enum class Kind { done, refused, fieldUnclear };
    Kind kind = Kind::done;
    QString title;
    std::optional<QString> detail;
};

// Where an edit command of the current run acts: the edit path key of the target, its forced
// selection path and the field's capability (classified at most once per run).
struct EditCommandContext {
    std::optional<QString> pathKey;
    std::optional<SelectionPathOverride> mode;
    std::optional<FieldCapability> capability;
};

// Why a voice edit command could not be carried out; kind 0 refused, 1 field unclear, any other
// kind is no refusal.
struct CommandRefusal {
    QString title;
    std::optional<QString> detail;
    int kind = 0;
};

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

// What one finished dictation hands to the history.
struct HistoryHandover {
    HistoryStore::DictationInput input; // the recording travels as its sourceRecording
    bool rescued = false;
    std::optional<QUuid> dictationID;
    // Whether the transcript stays in the history under its retention.
    bool keep = true;
};

// A kept recording on its way to the rescue route's transcription: a pending job id is polled
// first.
struct KeptTranscription {
    QByteArray audio;
    QString token;
    std::optional<QString> jobID;
    RescueSettings settings;
};

// The language model's clean-up of a restored transcript.
struct CleanupAnswer {
    enum class Kind { text, cancelled, unauthorized, failed };
    Kind kind = Kind::failed;
    QString text; // the clean text, or the failure's description
};

// Told the reason of a refused press; called without one when the press acted on the running
// dictation instead.
using RejectCallback = std::function<void(std::optional<TelemetryEvent::DeviceRejection>)>;

// A start that follows the start checks outside the admission.
enum class StartCheckMember {
    devicePressWithoutAccessibility,
    deviceAssistant,
    assistantKey,
    translationKey,
    translationRestart
};

// The card about a kept, incomplete recording, shown once the text is in.
struct PendingPartialCard {
    QString audioURL;
    bool completionExpected = false;
    // Asked when the card is shown whether the recording is known to be incomplete; none when the
    // rescue that could tell is gone.
    std::function<std::optional<bool>()> knownIncomplete;
};

} // namespace zv
