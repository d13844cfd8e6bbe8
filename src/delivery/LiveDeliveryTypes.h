#pragma once
// The values live delivery and its owner exchange: why live typing ended, how a paste started and
// is proven, what was sent, voice-command decisions and their results, the return to the start
// field and the pieces of a web write.

#include "fields/InsertionTarget.h"
#include "fields/StartField.h"
#include "fields/WebFieldTypes.h"
#include "models/EditCommand.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zv::live {

// `normal` while text is still typed into the field; any other value ends live typing for good.
enum class EndReason { normal, focusLost, secureInput, fieldUnclear, noTarget, targetUnclear, notFetched };
QString toRaw(EndReason reason);

enum class DeliveryOutcome { completed, cancelled };

enum class StartFieldPhase { idle, restoring, delivering, confirming, done };
enum class StartFieldResult { failed, unconfirmed, delivered };

// The answer of the paste closure: nothing posted (with the reason), or Command-V posted and a
// fetch or not-fetched callback follows.
struct PasteStart {
    bool posted = false;
    EndReason reason = EndReason::normal;
    static PasteStart postedNow() { return {true, EndReason::normal}; }
    static PasteStart refused(EndReason why) { return {false, why}; }
    bool operator==(const PasteStart&) const = default;
};

// Watches whether the focused field's value moved away from what it held before a paste.
struct AcceptanceProbe {
    enum class Observation { accepted, unchanged, undetermined };
    // May wait up to its budget.
    std::function<Observation(Duration budget)> observe;
};

// One delivered block, in delivery order.
struct SentBlock {
    QUuid id;
    QString text;
    std::function<InsertionReadback::Observation()> readback; // empty: cannot be read back
    bool confirmed = false;
};

// What a voice-command decision resolves to when it reaches the head of the queue.
struct CommandResolution {
    enum class Kind { execute, notCommand, consumedWithoutFieldAction };
    Kind kind = Kind::notCommand;
    std::optional<EditCommandRequest> request; // with `execute`
    static CommandResolution execute(EditCommandRequest r) { return {Kind::execute, std::move(r)}; }
    static CommandResolution notCommand() { return {Kind::notCommand, std::nullopt}; }
    static CommandResolution consumedWithoutFieldAction() {
        return {Kind::consumedWithoutFieldAction, std::nullopt};
    }
};

enum class DecisionOutcome { consumed, notCommand, invalidated };

// What the owner's command closures answer after trying a command on the field; `running`: the
// command goes on after the answer, and its result comes later through the coordinator's
// `commandFinished`.
enum class InlineResult { notCommand, scratched, fieldChanged, refused, fieldUnclear, running };

// Shared by the queued step and the code that created it.
struct Decision {
    std::int64_t token = 0;
    std::function<CommandResolution()> resolve;
    std::function<void(DecisionOutcome)> completion;
    bool waited = false;
};

// One delivered block for the end-of-dictation diagnostics.
struct DiagS4 {
    std::int64_t segIdx = 0;
    QString inserted;
    std::optional<QString> corrected;
    bool operator==(const DiagS4&) const = default;
};

// The owner's hold on the field where the dictation started.
struct StartFieldReturnAction {
    // Completion: true when the start field has the focus again.
    std::function<void(std::function<void(bool)>)> restore;
    std::function<bool()> gate;
    std::function<void()> cancel;
    // The text delivered before the return and the text delivered after it are confirmed
    // separately; the completion receives (prefix confirmed, rest confirmed).
    std::function<void(QString prefix, QString rest, std::function<void(bool, bool)>)> confirm;
    std::function<std::optional<StartFieldCheck>()> check;
};

// The previous own insert, for the seam at the start of a dictation.
struct LastInsert {
    QString text;
    std::optional<AXElement> element;
    std::optional<std::int64_t> pid;
};

// One block on its way into a web field, written piece by piece.
struct WebOperation {
    QString source;
    std::optional<std::int64_t> segIdx;
    bool optional = false;
    QString text;
    QString remainder;
    bool prepared = false;
    bool hasConfirmedPiece = false;
    std::optional<QUuid> ledgerID;
    std::int64_t attempt = 0;
    bool awaiting = false;
    bool contextRetried = false;
    bool expiryRetried = false;

    // What has not reached the field; a piece in flight is counted through its sent block.
    QString undeliveredText() const {
        if (optional)
            return {};
        QString head;
        if (!ledgerID)
            head = prepared ? text : source;
        return head + remainder;
    }
};

// What live delivery hands back at the end of intake.
struct Summary {
    std::optional<EditCommandRequest> heldCommand;
    bool typedAnything = false;
    QString collected;
    EndReason endReason = EndReason::normal;
    bool executedInlineCommand = false;
    bool hasUnconfirmedDelivery = false;
    bool startFieldPending = false;
};

} // namespace zv::live
