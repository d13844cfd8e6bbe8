#pragma once
// The values live delivery and its owner exchange: what the owner knows of the field at the start,
// why live typing ended, how a paste started and is proven, what was sent, voice-command decisions
// and their results, the return to the start field, the pieces of a web write, and what the
// delivery hands back when its intake ends and when it has finished.

#include "diagnostics/TelemetryEvent.h"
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
#include <vector>

namespace zv::live {

// `normal` while text is still typed into the field; any other value ends live typing for good.
enum class EndReason { normal, focusLost, secureInput, fieldUnclear, noTarget, targetUnclear, notFetched };
QString toRaw(EndReason reason);

enum class DeliveryOutcome { completed, cancelled };

enum class StartFieldPhase { idle, restoring, delivering, confirming, done };
enum class StartFieldResult { failed, unconfirmed, delivered };

// What the owner knows of the field when it makes a delivery; fixed for the delivery's life.
struct Setup {
    // The target captured at the start of the dictation; its paste element is where each
    // delivered block is read back.
    std::optional<InsertionTarget> targetBinding;
    // The field the output starts in, for the return to it.
    std::optional<AXElement> startOutputField;
    // The language of the casing rules at the seam.
    std::optional<QString> sessionMainLanguage;
    // The dictation's telemetry id.
    std::optional<QString> telemetryID;
    // The web field takes one line only, and the text around its caret.
    bool webSingleLine = false;
    std::optional<WebContext> webContext;
};

// Text the delivery gives up on, and whether part of what was sent was never proven to have
// arrived.
struct HandBack {
    QString text;
    bool someUnconfirmed = false;
    bool operator==(const HandBack&) const = default;
};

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
class AcceptanceProbe {
public:
    enum class Observation { accepted, unchanged, undetermined };
    virtual ~AcceptanceProbe() = default;
    // May wait up to its budget.
    virtual Observation observe(Duration budget) = 0;
};

// One delivered block, in delivery order.
struct SentBlock {
    QUuid id;
    QString text;
    std::optional<InsertionReadback> readback; // none: cannot be read back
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

// A voice-command decision as its owner hands it in: asked what it resolves to when it reaches
// the head of the queue, and told its outcome once.
class CommandDecision {
public:
    virtual ~CommandDecision() = default;
    virtual CommandResolution resolve() = 0;
    virtual void decided(DecisionOutcome outcome) = 0;
};

// Shared by the queued step and the code that created it.
struct Decision {
    std::int64_t token = 0;
    std::shared_ptr<CommandDecision> owner;
    bool told = false;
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
class StartFieldHold {
public:
    // True when the start field has the focus again.
    using Restored = std::function<void(bool)>;
    // (prefix confirmed, rest confirmed).
    using Confirmed = std::function<void(bool, bool)>;

    virtual ~StartFieldHold() = default;
    // Brings the focus back to the start field.
    virtual void restore(Restored done) = 0;
    // Whether the field still holds the focus the return brought back.
    virtual bool gate() = 0;
    // Stops a return or confirmation under way for good.
    virtual void cancel() = 0;
    // The text delivered before the return and the text delivered after it are confirmed
    // separately.
    virtual void confirm(QString prefix, QString rest, Confirmed done) = 0;
    // What the last check of the field found, if it ran.
    virtual std::optional<StartFieldCheck> check() = 0;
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

} // namespace zv::live

namespace zv {

// What a live delivery learnt. Its owner is handed it once the delivery has completed or was
// cancelled, and as it stands when the intake ends (`live::Summary::delivery`).
struct LiveDeliverySummary {
    // How the delivery ended; none while text or a field step is still on its way.
    std::optional<live::DeliveryOutcome> outcome;
    live::EndReason endReason = live::EndReason::normal;
    // The application it wrote into, and whether the field was chosen explicitly (an anchor).
    std::optional<RunningApplication> targetApp;
    bool explicitTarget = false;
    // How the writes into a web field ended, once settled.
    std::optional<WebResult> webResult;
    // Cancelled with text left that was not offered back.
    bool deliveryAbandoned = false;
    std::optional<live::StartFieldResult> startFieldResult;
    // The card cause, return check and weakest proof, for the end-of-dictation telemetry.
    TelemetryEvent::DeliveryDetail detail;
    // One entry per delivered block, for the end-of-dictation diagnostics.
    std::vector<live::DiagS4> diagS4;
    bool operator==(const LiveDeliverySummary&) const = default;
};

} // namespace zv

namespace zv::live {

// What live delivery hands back at the end of intake.
struct Summary {
    std::optional<EditCommandRequest> heldCommand;
    bool typedAnything = false;
    QString collected;
    EndReason endReason = EndReason::normal;
    bool executedInlineCommand = false;
    bool hasUnconfirmedDelivery = false;
    bool startFieldPending = false;
    // The delivery as it stands once the intake has ended.
    LiveDeliverySummary delivery;
    bool operator==(const Summary&) const = default;
};

} // namespace zv::live
