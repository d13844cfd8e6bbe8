#pragma once
// The live delivery's peers where the owner has none to offer, each a state it chooses by name
// when it creates the coordinator: a delivery that pastes has no web field, a web delivery pastes
// nothing, learning may be off, and the guards and the late rescue come with the delivery's
// configuration (until then the field is unguarded and late text goes nowhere).

#include "delivery/DirectDictationPeers.h"

namespace zv {

// A web field that reads no context, fits the whole text into one write, keeps no record of its
// own and hears nothing of the anchor or the end; its subclass says whether and how it writes.
class PlainWebField : public DeliveryWebField {
public:
    bool readsContext() const override { return false; }
    void readContext(ContextRead done) override { done(std::nullopt); }
    std::optional<QString> fittingPrefix(const QString& text, const std::optional<WebContext>&) override {
        return text;
    }
    bool recordsInserts() const override { return false; }
    void recordInsert(const QString&, WebWritePath) override {}
    void amendInsert(const QString&, WebWritePath) override {}
    void anchorInvalidated() override {}
    void deliveryEnded() override {}
};

// No web field: the delivery pastes and every write is refused at once.
class PastingWebField final : public PlainWebField {
public:
    bool available() const override { return false; }
    void write(const QString&, const std::optional<WebContext>&, bool, Written done) override {
        done(WebWriteResult{WebWriteResult::NotSent{QStringLiteral("unreachable")}});
    }
};

// Nothing is pasted (the text goes through the web field): no paste is watched, the pasteboard
// counts as settled.
class NoPaste final : public DeliveryPaste {
public:
    bool available() const override { return false; }
    live::PasteStart paste(const QString&, bool, bool, std::shared_ptr<PasteWatch>) override {
        return live::PasteStart::refused(live::EndReason::targetUnclear);
    }
    std::shared_ptr<live::AcceptanceProbe> acceptanceProbe(const QString&) override { return nullptr; }
    bool settled() override { return true; }
};

// The dictionary learns nothing from this delivery.
class LearningOff final : public DeliveryLearning {
public:
    bool enabled() override { return false; }
    void learn(const QString&) override {}
    void ownMutation() override {}
};

// No anchor, and the start page is not watched.
class UnguardedField final : public DeliveryGuards {
public:
    bool anchored() const override { return false; }
    bool anchorHolds() override { return false; }
    bool watchesPage() const override { return false; }
    std::optional<bool> samePage() override { return std::nullopt; }
};

// Text given up on after the dictation ended goes nowhere.
class NoLateRescue final : public DeliveryLateRescue {
public:
    void handBack(const QString&, bool) override {}
};

} // namespace zv
