#pragma once
// The live delivery coordinator's peers, one small interface each. The owner makes one object of
// each per coordinator and installs it (the coordinator keeps it); a peer not installed is its
// base class, the "unavailable" object, which answers as each comment says. An implementation
// that forwards to an object which may go away holds it weakly and answers as the unavailable
// object once it is gone. Every member is called on the main thread.

#include "delivery/LiveDeliveryTypes.h"

#include <QString>

#include <functional>
#include <optional>

namespace zv {

// The voice commands in the live text. Absent: no command is run or held, no segment waits as a
// command candidate, probed commands do nothing and no assistant trigger is seen.
class DeliveryCommands {
public:
    virtual ~DeliveryCommands() = default;
    // Whether commands spoken in the live text run at once, and whether the first segment's
    // command may be held until the end (the owner turned live commands on).
    virtual bool runsInline() const { return false; }
    virtual bool holdsCommands() const { return false; }
    // Runs the segment's command, if it is one.
    virtual live::InlineResult runInline(const QString& text) { return live::InlineResult::notCommand; }
    // The command a lone first segment stands for, held until the end.
    virtual std::optional<EditCommandRequest> heldCommand(const QString& text) { return std::nullopt; }
    // Runs a command the service decided on.
    virtual live::InlineResult runProbed(const EditCommandRequest& request) {
        return live::InlineResult::notCommand;
    }
    // Whether the text opens a question to the assistant.
    virtual bool isAssistantTrigger(const QString& text) { return false; }
    // Whether the segment may be a command that waits until the text before it has landed.
    virtual bool isInlineCandidate(const QString& text) { return false; }
};

// The record of the program's own inserts (what an undo or the next dictation's seam refers to).
// Absent: nothing is recorded, and there is no previous insert.
class DeliveryInserts {
public:
    virtual ~DeliveryInserts() = default;
    virtual void record(const QString& text) {}
    // Replaces the text of the last recorded insert.
    virtual void amend(const QString& text) {}
    virtual std::optional<live::LastInsert> lastInsert() { return std::nullopt; }
};

// The web field a delivery writes into through the browser extension. Absent: there is no web
// path (the delivery pastes), no context can be read, the whole text fits one write, the web field
// keeps no record of its own and nobody hears that the anchor went invalid or the delivery ended.
class DeliveryWebField {
public:
    virtual ~DeliveryWebField() = default;
    // Whether the delivery writes into a web field; chosen once, when the coordinator is made.
    virtual bool available() const { return false; }
    // Writes a piece; `done` gets the page's answer. Never asked when unavailable.
    virtual void write(const QString& text, const std::optional<WebContext>& context, bool optional,
                       std::function<void(WebWriteResult)> done) {
        done(WebWriteResult{WebWriteResult::NotSent{QStringLiteral("unreachable")}});
    }
    // Whether the field's context can be read again, and the read (`done` gets none when the page
    // gave none).
    virtual bool readsContext() const { return false; }
    virtual void readContext(std::function<void(std::optional<WebContext>)> done) { done(std::nullopt); }
    // The longest start of the text that fits one write; none or empty when nothing fits.
    virtual std::optional<QString> fittingPrefix(const QString& text,
                                                 const std::optional<WebContext>& context) {
        return text;
    }
    // Whether web writes are recorded here (instead of in the insert record), and the record.
    virtual bool recordsInserts() const { return false; }
    virtual void recordInsert(const QString& text, WebWritePath path) {}
    virtual void amendInsert(const QString& text, WebWritePath path) {}
    // The page refused a write as invalid: the anchor is gone.
    virtual void anchorInvalidated() {}
    // The delivery into the field has ended; called once.
    virtual void deliveryEnded() {}
};

// The paste of each block into a native field and its proofs. Absent: nothing can be pasted, no
// paste is watched for acceptance, and the pasteboard counts as settled.
class DeliveryPaste {
public:
    virtual ~DeliveryPaste() = default;
    virtual bool available() const { return false; }
    // Posts the paste of `text` unless `stillValid` says no; after a posted paste either
    // `onFetched` or `onNotFetched` follows. Never asked when unavailable.
    virtual live::PasteStart paste(const QString& text, bool rich, bool isEndSpace,
                                   std::function<bool()> stillValid, std::function<void()> onFetched,
                                   std::function<std::optional<QString>()> onNotFetched) {
        return live::PasteStart::refused(live::EndReason::targetUnclear);
    }
    // How to see that the field took the pasted text; none when it cannot be seen.
    virtual std::optional<live::AcceptanceProbe> acceptanceProbe(const QString& text) { return std::nullopt; }
    // Whether the pasteboard is back at rest after the last paste, so a further write may go.
    virtual bool settled() { return true; }
};

// The dictionary's learning from delivered text. Absent: learning is off.
class DeliveryLearning {
public:
    virtual ~DeliveryLearning() = default;
    virtual bool enabled() { return false; }
    // Text that reached the field, to learn from.
    virtual void learn(const QString& text) {}
    // The program changed the field itself (a command): the observation of the field ends.
    virtual void ownMutation() {}
};

// What tells the delivery that its field is still the one it writes into. Absent: there is no
// anchor, and the page is not watched.
class DeliveryGuards {
public:
    virtual ~DeliveryGuards() = default;
    // Whether the delivery writes into an anchored field, and whether that anchor still holds.
    virtual bool anchored() const { return false; }
    virtual bool anchorHolds() { return false; }
    // Whether the start page is watched, and whether it is still the one shown (none when unknown).
    virtual bool watchesPage() const { return false; }
    virtual std::optional<bool> samePage() { return std::nullopt; }
};

// Where text goes that the delivery gave up on after the dictation had ended. Absent: nowhere.
class DeliveryLateRescue {
public:
    virtual ~DeliveryLateRescue() = default;
    // `someUnconfirmed`: part of the text was sent but never proven to have arrived.
    virtual void handBack(const QString& text, bool someUnconfirmed) {}
};

} // namespace zv
