#pragma once
// The live delivery coordinator's peers, one small pure interface each. The owner makes one object
// of each per coordinator and hands all of them over when it creates the coordinator (which keeps
// them); where it has none to offer it passes one of the named states of DeliveryPeerStates.h,
// which answer as each comment's "absent" says. An implementation that forwards to an object
// which may go away holds it weakly and answers as absent once it is gone. Every member is called
// on the main thread.

#include "delivery/LiveDeliveryTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// The voice commands in the live text. Absent: no command is run or held, no segment waits as a
// command candidate, probed commands do nothing and no assistant trigger is seen.
class DeliveryCommands {
public:
    virtual ~DeliveryCommands() = default;
    // Whether commands spoken in the live text run at once, and whether the first segment's
    // command may be held until the end (the owner turned live commands on).
    virtual bool runsInline() const = 0;
    virtual bool holdsCommands() const = 0;
    // Runs the segment's command, if it is one.
    virtual live::InlineResult runInline(const QString& text) = 0;
    // The command a lone first segment stands for, held until the end.
    virtual std::optional<EditCommandRequest> heldCommand(const QString& text) = 0;
    // Runs a command the service decided on.
    virtual live::InlineResult runProbed(const EditCommandRequest& request) = 0;
    // Whether the text opens a question to the assistant.
    virtual bool isAssistantTrigger(const QString& text) = 0;
    // Whether the segment may be a command that waits until the text before it has landed.
    virtual bool isInlineCandidate(const QString& text) = 0;
};

// The record of the program's own inserts (what an undo or the next dictation's seam refers to).
// Absent: nothing is recorded, and there is no previous insert.
class DeliveryInserts {
public:
    virtual ~DeliveryInserts() = default;
    virtual void record(const QString& text) = 0;
    // Replaces the text of the last recorded insert.
    virtual void amend(const QString& text) = 0;
    virtual std::optional<live::LastInsert> lastInsert() = 0;
};

// The web field a delivery writes into through the browser extension. Absent: there is no web
// path (the delivery pastes), no context can be read, the whole text fits one write, the web field
// keeps no record of its own and nobody hears that the anchor went invalid or the delivery ended.
class DeliveryWebField {
public:
    // The page's answer to a write.
    using Written = std::function<void(WebWriteResult)>;
    // The field's context as read again; none when the page gave none.
    using ContextRead = std::function<void(std::optional<WebContext>)>;

    virtual ~DeliveryWebField() = default;
    // Whether the delivery writes into a web field; chosen once, when the coordinator is made.
    virtual bool available() const = 0;
    // Writes a piece; `done` gets the page's answer. Never asked when unavailable.
    virtual void write(const QString& text, const std::optional<WebContext>& context, bool optional,
                       Written done) = 0;
    // Whether the field's context can be read again, and the read (`done` gets none when the page
    // gave none).
    virtual bool readsContext() const = 0;
    virtual void readContext(ContextRead done) = 0;
    // The longest start of the text that fits one write; none or empty when nothing fits.
    virtual std::optional<QString> fittingPrefix(const QString& text,
                                                 const std::optional<WebContext>& context) = 0;
    // Whether web writes are recorded here (instead of in the insert record), and the record.
    virtual bool recordsInserts() const = 0;
    virtual void recordInsert(const QString& text, WebWritePath path) = 0;
    virtual void amendInsert(const QString& text, WebWritePath path) = 0;
    // The page refused a write as invalid: the anchor is gone.
    virtual void anchorInvalidated() = 0;
    // The delivery into the field has ended; called once.
    virtual void deliveryEnded() = 0;
};

// One posted paste as the delivery follows it: whether it may still go, its fetch, and the text
// the field never fetched.
class PasteWatch {
public:
    virtual ~PasteWatch() = default;
    virtual bool stillValid() = 0;
    virtual void fetched() = 0;
    // The text to hand back when the field never fetched the paste, and whether part of what was
    // sent is unproven; none once nobody waits for it.
    virtual std::optional<live::HandBack> notFetched() = 0;
};

// The paste of each block into a native field and its proofs. Absent: nothing can be pasted, no
// paste is watched for acceptance, and the pasteboard counts as settled.
class DeliveryPaste {
public:
    virtual ~DeliveryPaste() = default;
    virtual bool available() const = 0;
    // Posts the paste of `text` unless the watch says it is no longer valid; after a posted paste
    // the watch hears either its fetch or that it was not fetched. Never asked when unavailable.
    virtual live::PasteStart paste(const QString& text, bool rich, bool isEndSpace,
                                   std::shared_ptr<PasteWatch> watch) = 0;
    // How to see that the field took the pasted text; none when it cannot be seen.
    virtual std::shared_ptr<live::AcceptanceProbe> acceptanceProbe(const QString& text) = 0;
    // Whether the pasteboard is back at rest after the last paste, so a further write may go.
    virtual bool settled() = 0;
};

// The dictionary's learning from delivered text. Absent: learning is off.
class DeliveryLearning {
public:
    virtual ~DeliveryLearning() = default;
    virtual bool enabled() = 0;
    // Text that reached the field, to learn from.
    virtual void learn(const QString& text) = 0;
    // The program changed the field itself (a command): the observation of the field ends.
    virtual void ownMutation() = 0;
};

// What tells the delivery that its field is still the one it writes into. Absent: there is no
// anchor, and the page is not watched.
class DeliveryGuards {
public:
    virtual ~DeliveryGuards() = default;
    // Whether the delivery writes into an anchored field, and whether that anchor still holds.
    virtual bool anchored() const = 0;
    virtual bool anchorHolds() = 0;
    // Whether the start page is watched, and whether it is still the one shown (none when unknown).
    virtual bool watchesPage() const = 0;
    virtual std::optional<bool> samePage() = 0;
};

// Where text goes that the delivery gave up on after the dictation had ended. Absent: nowhere.
class DeliveryLateRescue {
public:
    virtual ~DeliveryLateRescue() = default;
    // `someUnconfirmed`: part of the text was sent but never proven to have arrived.
    virtual void handBack(const QString& text, bool someUnconfirmed) = 0;
};

} // namespace zv
