#pragma once
// Fakes of the live delivery coordinator's peers: each has a hook per member; an unset hook
// answers as the peer it was built over (the one the coordinator had, to replace a single member
// of it) or, without one, as an absent peer. A presence query ("available", "anchored", …)
// is true when the hook it stands for is set or the peer below says so. `fakeOf` returns the
// coordinator's fake of a kind, putting one over its current peer the first time.

#include "delivery/DeliveryPeerStates.h"
#include "delivery/DirectDictationCoordinator.h"
#include "delivery/DirectDictationPeers.h"
#include "delivery/LiveAcceptanceProbe.h"

#include <functional>
#include <memory>

namespace zv::test {

// The coordinator's peers answering as absent: no command, no insert record (the others are the
// delivery's own named states).
struct UnavailableDeliveryCommands final : DeliveryCommands {
    bool runsInline() const override { return false; }
    bool holdsCommands() const override { return false; }
    live::InlineResult runInline(const QString&) override { return live::InlineResult::notCommand; }
    std::optional<EditCommandRequest> heldCommand(const QString&) override { return std::nullopt; }
    live::InlineResult runProbed(const EditCommandRequest&) override {
        return live::InlineResult::notCommand;
    }
    bool isAssistantTrigger(const QString&) override { return false; }
    bool isInlineCandidate(const QString&) override { return false; }
};
struct UnavailableDeliveryInserts final : DeliveryInserts {
    void record(const QString&) override {}
    void amend(const QString&) override {}
    std::optional<live::LastInsert> lastInsert() override { return std::nullopt; }
};

// Every peer absent, for a coordinator a test makes itself: `create(fields, keys, unavailablePeers)`.
struct UnavailablePeers final : DirectDictationCoordinator::PeerMaker {
    DirectDictationCoordinator::Peers make(const std::weak_ptr<DirectDictationCoordinator>&) const override {
        return {std::make_shared<UnavailableDeliveryCommands>(),
                std::make_shared<UnavailableDeliveryInserts>(),
                std::make_shared<PastingWebField>(),
                std::make_shared<NoPaste>(),
                std::make_shared<LearningOff>(),
                std::make_shared<UnguardedField>(),
                std::make_shared<NoLateRescue>()};
    }
};
inline const UnavailablePeers unavailablePeers;

namespace detail_CoordinatorFakes {

template <typename Peer> struct Absent;
template <> struct Absent<DeliveryCommands> { using Type = UnavailableDeliveryCommands; };
template <> struct Absent<DeliveryInserts> { using Type = UnavailableDeliveryInserts; };
template <> struct Absent<DeliveryWebField> { using Type = PastingWebField; };
template <> struct Absent<DeliveryPaste> { using Type = NoPaste; };
template <> struct Absent<DeliveryLearning> { using Type = LearningOff; };
template <> struct Absent<DeliveryGuards> { using Type = UnguardedField; };
template <> struct Absent<DeliveryLateRescue> { using Type = NoLateRescue; };

template <typename Peer> Peer& innerOr(const std::shared_ptr<Peer>& inner) {
    static typename Absent<Peer>::Type unavailable;
    return inner ? *inner : unavailable;
}

} // namespace detail_CoordinatorFakes

struct FakeDeliveryCommands : DeliveryCommands {
    struct Hooks {
        std::function<live::InlineResult(const QString&)> runInline;
        std::function<std::optional<EditCommandRequest>(const QString&)> heldCommand;
        std::function<live::InlineResult(const EditCommandRequest&)> runProbed;
        std::function<bool(const QString&)> isAssistantTrigger;
        std::function<bool(const QString&)> isInlineCandidate;
    };
    Hooks on;
    std::shared_ptr<DeliveryCommands> inner;

    DeliveryCommands& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    bool runsInline() const override { return on.runInline || base().runsInline(); }
    bool holdsCommands() const override { return on.heldCommand || base().holdsCommands(); }
    live::InlineResult runInline(const QString& text) override {
        return on.runInline ? on.runInline(text) : base().runInline(text);
    }
    std::optional<EditCommandRequest> heldCommand(const QString& text) override {
        return on.heldCommand ? on.heldCommand(text) : base().heldCommand(text);
    }
    live::InlineResult runProbed(const EditCommandRequest& request) override {
        return on.runProbed ? on.runProbed(request) : base().runProbed(request);
    }
    bool isAssistantTrigger(const QString& text) override {
        return on.isAssistantTrigger ? on.isAssistantTrigger(text) : base().isAssistantTrigger(text);
    }
    bool isInlineCandidate(const QString& text) override {
        return on.isInlineCandidate ? on.isInlineCandidate(text) : base().isInlineCandidate(text);
    }
};

struct FakeDeliveryInserts : DeliveryInserts {
    struct Hooks {
        std::function<void(const QString&)> record;
        std::function<void(const QString&)> amend;
        std::function<std::optional<live::LastInsert>()> lastInsert;
    };
    Hooks on;
    std::shared_ptr<DeliveryInserts> inner;

    DeliveryInserts& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    void record(const QString& text) override { on.record ? on.record(text) : base().record(text); }
    void amend(const QString& text) override { on.amend ? on.amend(text) : base().amend(text); }
    std::optional<live::LastInsert> lastInsert() override {
        return on.lastInsert ? on.lastInsert() : base().lastInsert();
    }
};

struct FakeDeliveryWebField : DeliveryWebField {
    struct Hooks {
        std::function<void(const QString&, const std::optional<WebContext>&, bool,
                           std::function<void(WebWriteResult)>)>
            write;
        std::function<void(std::function<void(std::optional<WebContext>)>)> readContext;
        std::function<std::optional<QString>(const QString&, const std::optional<WebContext>&)> fittingPrefix;
        std::function<void(const QString&, WebWritePath)> recordInsert;
        std::function<void(const QString&, WebWritePath)> amendInsert;
        std::function<void()> anchorInvalidated;
        std::function<void()> deliveryEnded;
    };
    Hooks on;
    std::shared_ptr<DeliveryWebField> inner;

    DeliveryWebField& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    bool available() const override { return on.write || base().available(); }
    void write(const QString& text, const std::optional<WebContext>& context, bool optional,
               Written done) override {
        on.write ? on.write(text, context, optional, std::move(done))
                 : base().write(text, context, optional, std::move(done));
    }
    bool readsContext() const override { return on.readContext || base().readsContext(); }
    void readContext(ContextRead done) override {
        on.readContext ? on.readContext(std::move(done)) : base().readContext(std::move(done));
    }
    std::optional<QString> fittingPrefix(const QString& text,
                                         const std::optional<WebContext>& context) override {
        return on.fittingPrefix ? on.fittingPrefix(text, context) : base().fittingPrefix(text, context);
    }
    bool recordsInserts() const override {
        return on.recordInsert || on.amendInsert || base().recordsInserts();
    }
    void recordInsert(const QString& text, WebWritePath path) override {
        on.recordInsert ? on.recordInsert(text, path) : base().recordInsert(text, path);
    }
    void amendInsert(const QString& text, WebWritePath path) override {
        on.amendInsert ? on.amendInsert(text, path) : base().amendInsert(text, path);
    }
    void anchorInvalidated() override {
        on.anchorInvalidated ? on.anchorInvalidated() : base().anchorInvalidated();
    }
    void deliveryEnded() override { on.deliveryEnded ? on.deliveryEnded() : base().deliveryEnded(); }
};

struct FakeDeliveryPaste : DeliveryPaste {
    using PasteHook = std::function<live::PasteStart(
        const QString& text, bool rich, bool isEndSpace, std::function<bool()> stillValid,
        std::function<void()> onFetched, std::function<std::optional<live::HandBack>()> onNotFetched)>;
    struct Hooks {
        PasteHook paste;
        std::function<std::shared_ptr<live::AcceptanceProbe>(const QString&)> acceptanceProbe;
        std::function<bool()> settled;
    };
    Hooks on;
    std::shared_ptr<DeliveryPaste> inner;

    DeliveryPaste& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    bool available() const override { return on.paste || base().available(); }
    live::PasteStart paste(const QString& text, bool rich, bool isEndSpace,
                           std::shared_ptr<PasteWatch> watch) override {
        if (!on.paste)
            return base().paste(text, rich, isEndSpace, std::move(watch));
        return on.paste(
            text, rich, isEndSpace, [watch] { return watch->stillValid(); }, [watch] { watch->fetched(); },
            [watch] { return watch->notFetched(); });
    }
    std::shared_ptr<live::AcceptanceProbe> acceptanceProbe(const QString& text) override {
        return on.acceptanceProbe ? on.acceptanceProbe(text) : base().acceptanceProbe(text);
    }
    bool settled() override { return on.settled ? on.settled() : base().settled(); }
};

struct FakeDeliveryLearning : DeliveryLearning {
    struct Hooks {
        std::function<bool()> enabled;
        std::function<void(const QString&)> learn;
        std::function<void()> ownMutation;
    };
    Hooks on;
    std::shared_ptr<DeliveryLearning> inner;

    DeliveryLearning& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    bool enabled() override { return on.enabled ? on.enabled() : base().enabled(); }
    void learn(const QString& text) override { on.learn ? on.learn(text) : base().learn(text); }
    void ownMutation() override { on.ownMutation ? on.ownMutation() : base().ownMutation(); }
};

struct FakeDeliveryGuards : DeliveryGuards {
    struct Hooks {
        std::function<bool()> anchorHolds;
        std::function<std::optional<bool>()> samePage;
    };
    Hooks on;
    std::shared_ptr<DeliveryGuards> inner;

    DeliveryGuards& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    bool anchored() const override { return on.anchorHolds || base().anchored(); }
    bool anchorHolds() override { return on.anchorHolds ? on.anchorHolds() : base().anchorHolds(); }
    bool watchesPage() const override { return on.samePage || base().watchesPage(); }
    std::optional<bool> samePage() override { return on.samePage ? on.samePage() : base().samePage(); }
};

struct FakeDeliveryLateRescue : DeliveryLateRescue {
    struct Hooks {
        std::function<void(const QString&, bool)> handBack;
    };
    Hooks on;
    std::shared_ptr<DeliveryLateRescue> inner;

    DeliveryLateRescue& base() const { return detail_CoordinatorFakes::innerOr(inner); }
    void handBack(const QString& text, bool someUnconfirmed) override {
        on.handBack ? on.handBack(text, someUnconfirmed) : base().handBack(text, someUnconfirmed);
    }
};

// An acceptance probe whose observations the test's lambda answers.
class LambdaProbe final : public live::AcceptanceProbe {
public:
    explicit LambdaProbe(std::function<Observation(Duration)> observe) : observe_(std::move(observe)) {}
    Observation observe(Duration budget) override { return observe_(budget); }

private:
    std::function<Observation(Duration)> observe_;
};

inline std::shared_ptr<live::AcceptanceProbe>
probe(std::function<live::AcceptanceProbe::Observation(Duration)> observe) {
    return std::make_shared<LambdaProbe>(std::move(observe));
}

// The user's input counter, standing at `value`.
class FixedInputActivity final : public InputActivity {
public:
    explicit FixedInputActivity(std::optional<std::int64_t> value) : value_(value) {}
    std::optional<std::int64_t> count() const override { return value_; }

private:
    std::optional<std::int64_t> value_;
};

// A voice-command decision from the test's lambdas: its resolution, and its outcome (or whether
// it was taken as a command).
class LambdaDecision final : public live::CommandDecision {
public:
    LambdaDecision(std::function<live::CommandResolution()> resolve,
                   std::function<void(live::DecisionOutcome)> decided)
        : resolve_(std::move(resolve)), decided_(std::move(decided)) {}
    live::CommandResolution resolve() override {
        return resolve_ ? resolve_() : live::CommandResolution::notCommand();
    }
    void decided(live::DecisionOutcome outcome) override {
        if (decided_)
            decided_(outcome);
    }

private:
    std::function<live::CommandResolution()> resolve_;
    std::function<void(live::DecisionOutcome)> decided_;
};

inline std::shared_ptr<live::CommandDecision> decision(std::function<live::CommandResolution()> resolve,
                                                       std::function<void(live::DecisionOutcome)> decided) {
    return std::make_shared<LambdaDecision>(std::move(resolve), std::move(decided));
}
inline std::shared_ptr<live::CommandDecision> decision(std::function<live::CommandResolution()> resolve,
                                                       std::function<void(bool)> consumed) {
    return decision(std::move(resolve), [consumed = std::move(consumed)](live::DecisionOutcome outcome) {
        if (consumed)
            consumed(outcome == live::DecisionOutcome::consumed);
    });
}

// The coordinator's peers as the owner gave them, and the fakes put over them.
struct CoordinatorProbe {
    using C = DirectDictationCoordinator;
    static auto peerFor(C& c, FakeDeliveryCommands*) { return c.commands_; }
    static auto peerFor(C& c, FakeDeliveryInserts*) { return c.inserts_; }
    static auto peerFor(C& c, FakeDeliveryWebField*) { return c.webField_; }
    static auto peerFor(C& c, FakeDeliveryPaste*) { return c.paste_; }
    static auto peerFor(C& c, FakeDeliveryLearning*) { return c.learning_; }
    static auto peerFor(C& c, FakeDeliveryGuards*) { return c.guards_; }
    static auto peerFor(C& c, FakeDeliveryLateRescue*) { return c.lateRescue_; }
    static void install(C& c, std::shared_ptr<FakeDeliveryCommands> f) {
        C::replace<DeliveryCommands>(c.commands_, f);
    }
    static void install(C& c, std::shared_ptr<FakeDeliveryInserts> f) {
        C::replace<DeliveryInserts>(c.inserts_, f);
    }
    static void install(C& c, std::shared_ptr<FakeDeliveryWebField> f) {
        C::replace<DeliveryWebField>(c.webField_, f);
    }
    static void install(C& c, std::shared_ptr<FakeDeliveryPaste> f) {
        C::replace<DeliveryPaste>(c.paste_, f);
    }
    static void install(C& c, std::shared_ptr<FakeDeliveryLearning> f) {
        C::replace<DeliveryLearning>(c.learning_, f);
    }
    static void install(C& c, std::shared_ptr<FakeDeliveryGuards> f) {
        C::replace<DeliveryGuards>(c.guards_, f);
    }
    static void install(C& c, std::shared_ptr<FakeDeliveryLateRescue> f) {
        C::replace<DeliveryLateRescue>(c.lateRescue_, f);
    }
    // The owner's hold on the start field; none without one.
    static const std::shared_ptr<live::StartFieldHold>& startFieldReturn(const C& c) {
        return c.startFieldReturn;
    }
};

// The coordinator's fake of this kind for its hooks: the one installed already, or a new one put
// over the current peer (unset hooks answer as that peer did).
template <typename Fake> Fake& fakeOf(DirectDictationCoordinator& coordinator) {
    auto current = CoordinatorProbe::peerFor(coordinator, static_cast<Fake*>(nullptr));
    if (auto* fake = dynamic_cast<Fake*>(current.get()))
        return *fake;
    auto fake = std::make_shared<Fake>();
    fake->inner = std::move(current);
    CoordinatorProbe::install(coordinator, fake);
    return *fake;
}

// A coordinator writing into a web field that never answers: once it has `text`, it has typed
// and its write is in flight.
inline std::shared_ptr<DirectDictationCoordinator> writingCoordinator(const QString& text) {
    live::Setup setup;
    setup.webContext = WebContext{};
    auto c = DirectDictationCoordinator::create(nullptr, nullptr, unavailablePeers, std::move(setup));
    fakeOf<FakeDeliveryWebField>(*c).on.write = [](const QString&, const std::optional<WebContext>&, bool,
                                                   std::function<void(WebWriteResult)>) {};
    c->submitSegment(text, std::nullopt, false);
    return c;
}

} // namespace zv::test
