// The live delivery coordinator's peers as the set-up makes them, one object of each per
// coordinator. Each holds the part weakly (and the coordinator, the anchor and the dictation epoch
// where it needs them) and answers as an absent peer once the part is gone.

#include "controller/LiveDeliverySetUp.h"

#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"

#include "bridge/WebFieldWriter.h"
#include "delivery/DeliveryPeerStates.h"
#include "delivery/DirectDictationCoordinator.h"
#include "delivery/LiveAcceptanceProbe.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "stores/SettingsStore.h"
#include "text/TriggerMatcher.h"

namespace zv {

// ---- commands and the insert record ----

class LiveDeliverySetUp::Commands final : public DeliveryCommands {
public:
    Commands(QPointer<LiveDeliverySetUp> self, QPointer<LiveDictationDriver> live, std::uint64_t runSerial,
             std::weak_ptr<DirectDictationCoordinator> coordinator, bool active)
        : self_(std::move(self)), live_(std::move(live)), runSerial_(runSerial),
          coordinator_(std::move(coordinator)), active_(active) {}

    bool runsInline() const override { return active_; }
    bool holdsCommands() const override { return active_; }
    live::InlineResult runInline(const QString& text) override {
        if (!active_)
            return live::InlineResult::notCommand;
        const auto request = resolve(text);
        if (!self_ || !request || !fieldEditActions().contains(request->action))
            return live::InlineResult::notCommand;
        return self_->live_.runLiveEditCommand(*request, coordinator_);
    }
    std::optional<EditCommandRequest> heldCommand(const QString& text) override {
        if (!active_)
            return std::nullopt;
        auto request = resolve(text);
        if (request && !fieldEditActions().contains(request->action))
            return request;
        return std::nullopt;
    }
    live::InlineResult runProbed(const EditCommandRequest& request) override {
        if (!self_ || !fieldEditActions().contains(request.action))
            return live::InlineResult::notCommand;
        return self_->live_.runLiveEditCommand(request, coordinator_);
    }
    bool isAssistantTrigger(const QString& text) override {
        if (!self_)
            return false;
        return TriggerMatcher::match(text, self_->settings().quickTriggers(),
                                     self_->settings().dialogTriggers(), {TriggerMatcher::Position::prefix})
            .has_value();
    }
    bool isInlineCandidate(const QString& text) override {
        return self_ && self_->live_.isInlineCandidate(text, active_);
    }

private:
    // The command the text stands for while the dictation it was made for still runs.
    std::optional<EditCommandRequest> resolve(const QString& text) const {
        return live_ ? live_->resolveLiveCommand(runSerial_, text) : std::nullopt;
    }

    QPointer<LiveDeliverySetUp> self_;
    QPointer<LiveDictationDriver> live_;
    std::uint64_t runSerial_;
    std::weak_ptr<DirectDictationCoordinator> coordinator_;
    bool active_;
};

class LiveDeliverySetUp::Inserts final : public DeliveryInserts {
public:
    // `webOrder`: the dictation writes into an anchored web field, whose record the executor keeps.
    Inserts(QPointer<LiveDeliverySetUp> self, bool webOrder, std::weak_ptr<FieldAnchor> anchor)
        : self_(std::move(self)), webOrder_(webOrder), anchor_(std::move(anchor)) {}

    void record(const QString& text) override {
        if (self_)
            self_->editExecutor().recordOwnInsert(text);
    }
    void amend(const QString& text) override {
        if (self_)
            self_->editExecutor().amendLastInsert(text);
    }
    std::optional<live::LastInsert> lastInsert() override {
        if (!self_)
            return std::nullopt;
        EditCommandExecutor& executor = self_->editExecutor();
        if (webOrder_) {
            const auto anchor = anchor_.lock();
            if (!anchor || !anchor->axCurrent || self_->anchoring_.fieldAnchor() != anchor) {
                executor.clearInsertStack();
                return std::nullopt;
            }
            const auto last = executor.lastOwnInsert();
            const auto& write = executor.lastAnchorWrite;
            if (!last || !write || write->pid != anchor->app().pid || write->element != anchor->field())
                return std::nullopt;
            return live::LastInsert{last->text, last->element, last->frontmostPID};
        }
        if (executor.userActivitySinceLastInsert() || executor.insertStack().empty())
            return std::nullopt;
        const auto& top = executor.insertStack().back();
        return live::LastInsert{top.text, top.element, top.frontmostPID};
    }

private:
    QPointer<LiveDeliverySetUp> self_;
    bool webOrder_;
    std::weak_ptr<FieldAnchor> anchor_;
};

std::shared_ptr<DeliveryCommands>
LiveDeliverySetUp::makeCommands(std::weak_ptr<DirectDictationCoordinator> coordinator, bool active) {
    return std::make_shared<Commands>(QPointer<LiveDeliverySetUp>(this),
                                      QPointer<LiveDictationDriver>(&live_), runs().runSerial(),
                                      std::move(coordinator), active);
}

std::shared_ptr<DeliveryInserts> LiveDeliverySetUp::makeInserts(bool webOrder,
                                                                std::weak_ptr<FieldAnchor> anchor) {
    return std::make_shared<Inserts>(QPointer<LiveDeliverySetUp>(this), webOrder, std::move(anchor));
}

// ---- the web field ----

namespace detail_LiveDeliverySetUpPeers {

// Writes through the order's writer; without one the field is unreachable and every write is
// refused at once.
class WebWriter : public PlainWebField {
public:
    explicit WebWriter(std::shared_ptr<WebFieldWriter> writer) : writer_(std::move(writer)) {}

    bool available() const override { return true; }
    void write(const QString& text, const std::optional<WebContext>& context, bool, Written done) override {
        if (!writer_)
            return done(WebWriteResult{WebWriteResult::NotSent{QStringLiteral("unreachable")}});
        writer_->write(text, context, std::move(done));
    }

protected:
    std::shared_ptr<WebFieldWriter> writer_;
};

} // namespace detail_LiveDeliverySetUpPeers

// The anchored web field: its context, its write sizes, its own record for undo, and the
// anchoring's bookkeeping of deliveries into it.
class LiveDeliverySetUp::AnchoredWebField final : public detail_LiveDeliverySetUpPeers::WebWriter {
public:
    AnchoredWebField(QPointer<LiveDeliverySetUp> self, std::shared_ptr<WebFieldWriter> writer,
                     std::shared_ptr<FieldAnchor> anchor, int epoch, std::uint64_t serial)
        : WebWriter(std::move(writer)), self_(std::move(self)), anchor_(std::move(anchor)),
          web_(writer_->target()), epoch_(epoch), serial_(serial) {}

    bool readsContext() const override { return true; }
    void readContext(ContextRead done) override {
        writer_->readContext([done](WebFieldWriter::StartContext answer) {
            done(answer.kind == WebFieldWriter::StartContext::Kind::ok ? std::optional(answer.context)
                                                                       : std::nullopt);
        });
    }
    std::optional<QString> fittingPrefix(const QString& text,
                                         const std::optional<WebContext>& context) override {
        if (!context)
            return std::nullopt;
        return writer_->fittingPrefix(text, *context);
    }
    bool recordsInserts() const override { return true; }
    void recordInsert(const QString& text, WebWritePath path) override {
        if (self_)
            self_->recordWebInsert(anchor_, web_, text, path, false);
    }
    void amendInsert(const QString& text, WebWritePath path) override {
        if (self_)
            self_->recordWebInsert(anchor_, web_, text, path, true);
    }
    void anchorInvalidated() override {
        if (!self_ || self_->runs().insertCallbackEpoch() != epoch_ ||
            self_->anchoring_.fieldAnchor() != anchor_)
            return;
        self_->anchoring_.releaseFieldAnchor(AnchorReleaseReason::lost, true);
    }
    void deliveryEnded() override {
        if (self_)
            self_->anchoring_.webDeliveryEnded(serial_);
    }

private:
    QPointer<LiveDeliverySetUp> self_;
    std::shared_ptr<FieldAnchor> anchor_;
    WebFieldAnchor web_;
    int epoch_;
    std::uint64_t serial_;
};

std::shared_ptr<DeliveryWebField> LiveDeliverySetUp::makeWebWriter(std::shared_ptr<WebFieldWriter> writer) {
    return std::make_shared<detail_LiveDeliverySetUpPeers::WebWriter>(std::move(writer));
}

std::shared_ptr<DeliveryWebField>
LiveDeliverySetUp::makeAnchoredWebField(std::shared_ptr<WebFieldWriter> writer,
                                        std::shared_ptr<FieldAnchor> anchor, int epoch,
                                        std::uint64_t serial) {
    return std::make_shared<AnchoredWebField>(QPointer<LiveDeliverySetUp>(this), std::move(writer),
                                              std::move(anchor), epoch, serial);
}

// ---- pasting, learning, the field's guards and the late rescue ----

// The user's input events as the paste's acceptance probe counts them; -1 once the part is gone.
class LiveDeliverySetUp::InputCount final : public InputActivity {
public:
    explicit InputCount(QPointer<LiveDeliverySetUp> self) : self_(std::move(self)) {}
    std::optional<std::int64_t> count() const override {
        if (!self_)
            return std::int64_t(-1);
        return std::int64_t(FieldAnchoring::inputEventCount(self_->fx()));
    }

private:
    QPointer<LiveDeliverySetUp> self_;
};

class LiveDeliverySetUp::Paste final : public DeliveryPaste {
public:
    Paste(QPointer<LiveDeliverySetUp> self, std::uint64_t serial, int epoch,
          std::optional<QString> dictationID)
        : self_(std::move(self)), serial_(serial), epoch_(epoch), dictationID_(std::move(dictationID)) {}

    bool available() const override { return true; }
    live::PasteStart paste(const QString& text, bool rich, bool, std::shared_ptr<PasteWatch> watch) override {
        if (!self_)
            return live::PasteStart::refused(live::EndReason::targetUnclear);
        if (watch && !watch->stillValid())
            return live::PasteStart::refused(live::EndReason::focusLost);
        return self_->pasteLiveBlock(serial_, epoch_, text, rich, std::move(watch), dictationID_);
    }
    std::shared_ptr<live::AcceptanceProbe> acceptanceProbe(const QString& text) override {
        if (!self_ || self_->runs().insertCallbackEpoch() != epoch_)
            return nullptr;
        const auto coordinator = self_->live_.liveCoordinator(serial_);
        if (!coordinator || !coordinator->target())
            return nullptr;
        return makeAcceptanceProbe(self_->fx(), text, coordinator->target()->app,
                                   std::make_shared<InputCount>(self_));
    }
    bool settled() override {
        if (!self_)
            return true;
        return self_->inserter().isPasteboardSettled();
    }

private:
    QPointer<LiveDeliverySetUp> self_;
    std::uint64_t serial_;
    int epoch_;
    std::optional<QString> dictationID_;
};

class LiveDeliverySetUp::Learning final : public DeliveryLearning {
public:
    Learning(QPointer<LiveDeliverySetUp> self, int epoch, std::optional<QString> user, std::int64_t pid,
             QString id, QString language)
        : self_(std::move(self)), epoch_(epoch), user_(std::move(user)), pid_(pid), id_(std::move(id)),
          language_(std::move(language)) {}

    bool enabled() override { return self_ && self_->settings().autoDictionaryLearning(); }
    void learn(const QString& text) override {
        if (!self_ || self_->runs().insertCallbackEpoch() != epoch_ ||
            !self_->settings().autoDictionaryLearning())
            return;
        if (self_->context().signedInUserID() != user_)
            return;
        self_->seams().dictionary.beginLearning(text, pid_, id_, language_);
    }
    void ownMutation() override {
        if (!self_)
            return;
        if (self_->seams().dictionary.learningObservationID() == id_)
            self_->seams().dictionary.closeLearning(QStringLiteral("own_mutation"));
    }

private:
    QPointer<LiveDeliverySetUp> self_;
    int epoch_;
    std::optional<QString> user_;
    std::int64_t pid_;
    QString id_;
    QString language_;
};

namespace detail_LiveDeliverySetUpPeers {

// The anchor's focus guard and the start page's guard, each present or not.
class FieldGuards final : public DeliveryGuards {
public:
    FieldGuards(std::shared_ptr<const DeliveryGuard> anchor, std::optional<StartPageGuard> page)
        : anchor_(std::move(anchor)), page_(std::move(page)) {}

    bool anchored() const override { return bool(anchor_); }
    bool anchorHolds() override { return anchor_ && anchor_->holds(); }
    bool watchesPage() const override { return page_.has_value(); }
    std::optional<bool> samePage() override { return page_ ? (*page_)() : std::nullopt; }

private:
    std::shared_ptr<const DeliveryGuard> anchor_;
    std::optional<StartPageGuard> page_;
};

} // namespace detail_LiveDeliverySetUpPeers

class LiveDeliverySetUp::LateRescue final : public DeliveryLateRescue {
public:
    LateRescue(QPointer<LiveDeliverySetUp> self, int epoch, bool anchorInvolved,
               std::shared_ptr<FieldAnchor> anchor, std::optional<QString> dictationID)
        : self_(std::move(self)), epoch_(epoch), anchorInvolved_(anchorInvolved), anchor_(std::move(anchor)),
          dictationID_(std::move(dictationID)) {}

    void handBack(const QString& text, bool someUnconfirmed) override {
        if (self_)
            self_->reportLateRescue(epoch_, text, someUnconfirmed, anchorInvolved_, anchor_, dictationID_);
    }

private:
    QPointer<LiveDeliverySetUp> self_;
    int epoch_;
    bool anchorInvolved_;
    std::shared_ptr<FieldAnchor> anchor_;
    std::optional<QString> dictationID_;
};

std::shared_ptr<DeliveryPaste> LiveDeliverySetUp::makePaste(std::uint64_t serial, int epoch,
                                                            std::optional<QString> dictationID) {
    return std::make_shared<Paste>(QPointer<LiveDeliverySetUp>(this), serial, epoch, std::move(dictationID));
}

std::shared_ptr<DeliveryLearning> LiveDeliverySetUp::makeLearning(int epoch, std::optional<QString> user,
                                                                  std::int64_t pid, QString id,
                                                                  QString language) {
    return std::make_shared<Learning>(QPointer<LiveDeliverySetUp>(this), epoch, std::move(user), pid,
                                      std::move(id), std::move(language));
}

std::shared_ptr<DeliveryGuards> LiveDeliverySetUp::makeGuards(std::shared_ptr<const DeliveryGuard> anchor,
                                                              std::optional<StartPageGuard> page) {
    return std::make_shared<detail_LiveDeliverySetUpPeers::FieldGuards>(std::move(anchor), std::move(page));
}

std::shared_ptr<DeliveryLateRescue> LiveDeliverySetUp::makeLateRescue(int epoch, bool anchorInvolved,
                                                                      std::shared_ptr<FieldAnchor> anchor,
                                                                      std::optional<QString> dictationID) {
    return std::make_shared<LateRescue>(QPointer<LiveDeliverySetUp>(this), epoch, anchorInvolved,
                                        std::move(anchor), std::move(dictationID));
}

} // namespace zv
