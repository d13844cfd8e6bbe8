#pragma once
// Records the dictation pipeline shares with its peers: what the assistant, the edit command
// executor, the audio devices and the history hand back and forth with it.

#include "devices/DictationAudioSeam.h"
#include "diagnostics/TelemetryEvent.h"
#include "editing/EditOverrideRule.h"
#include "editing/EditingSeam.h"
#include "editing/FieldCapability.h"
#include "fields/FieldTypes.h"
#include "fields/FrontmostContext.h"
#include "history/HistoryStore.h"
#include "paste/DeliveryGuard.h"
#include "rescue/RescueTypes.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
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
    // Whether the selection captured for the replacement is still the current one (none: not
    // checked).
    std::shared_ptr<const DeliveryGuard> selectionIsCurrent;
    bool sameAnswer(const AssistantReplacement& other) const {
        return question == other.question && answer == other.answer;
    }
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

// Whether a kept recording is known to be incomplete; none when the rescue that could tell is gone.
class RecordingCompleteness {
public:
    virtual ~RecordingCompleteness() = default;
    virtual std::optional<bool> knownIncomplete() const = 0;
};

// The card about a kept, incomplete recording, shown once the text is in.
struct PendingPartialCard {
    QString audioURL;
    bool completionExpected = false;
    // Asked when the card is shown (none: nothing to ask).
    std::shared_ptr<const RecordingCompleteness> completeness;
};

// The e-mail category of a field's application: its fields are single-line sensitive, and a
// restyled result goes back only to the application it was dictated in.
inline bool isEmailCategory(const std::optional<QString>& category) {
    return category && FrontmostContextReader::emailCategories().contains(*category);
}

} // namespace zv
