// Live delivery set-up: the stream's live fields, and the coordinator that writes a dictation into
// its field while the user speaks, with every peer it needs.

#include "controller/LiveDeliverySetUp.h"

#include "controller/DictationDelivery.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"
#include "session/DictationSession.h"

#include "bridge/WebFieldWriter.h"
#include "delivery/DeliveryPeerStates.h"
#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "models/ContentModule.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

namespace detail_LiveDeliverySetUp {

constexpr auto kOutputFieldBudget = std::chrono::milliseconds(100);

// An edit command may write while the delivery's field has the focus (the anchored field, or a
// start field on the same page) and its application is in front.
class FieldMutationGuard final : public DeliveryGuard {
public:
    FieldMutationGuard(FieldTextAccessor& fx, std::optional<std::int64_t> targetPid,
                       std::shared_ptr<const DeliveryGuard> anchor, std::optional<StartPageGuard> page)
        : fx_(&fx), targetPid_(targetPid), anchor_(std::move(anchor)), page_(std::move(page)) {}

    bool holds() const override {
        if (anchor_)
            return anchor_->holds() && frontIsTarget();
        return (*page_)().value_or(true) && frontIsTarget();
    }

private:
    bool frontIsTarget() const {
        const auto front = fx_->workspace().frontmostApplication();
        return targetPid_ && front && front->pid == *targetPid_;
    }

    FieldTextAccessor* fx_;
    std::optional<std::int64_t> targetPid_;
    std::shared_ptr<const DeliveryGuard> anchor_;
    std::optional<StartPageGuard> page_;
};

} // namespace detail_LiveDeliverySetUp

// A return to the anchored field is wanted while no disable moved the insertions on since.
class LiveDeliverySetUp::EpochGuard final : public DeliveryGuard {
public:
    EpochGuard(QPointer<LiveDeliverySetUp> part, int epoch) : part_(std::move(part)), epoch_(epoch) {}
    bool holds() const override { return part_ && part_->runs().insertCallbackEpoch() == epoch_; }

private:
    QPointer<LiveDeliverySetUp> part_;
    int epoch_;
};

// An edit command in an anchored web delivery may write while the anchor is still the anchoring's
// current one with its element, has the focus, and its application is in front.
class LiveDeliverySetUp::WebAnchorMutationGuard final : public DeliveryGuard {
public:
    WebAnchorMutationGuard(QPointer<LiveDeliverySetUp> part, std::weak_ptr<FieldAnchor> anchor,
                           FieldTextAccessor& fx)
        : part_(std::move(part)), anchor_(std::move(anchor)), fx_(&fx) {}

    bool holds() const override {
        const auto a = anchor_.lock();
        if (!part_ || !a || part_->anchoring_.fieldAnchor() != a || !a->axCurrent)
            return false;
        if (!a->focusGuard()->holds())
            return false;
        const auto front = fx_->workspace().frontmostApplication();
        return front && front->pid == a->app().pid;
    }

private:
    QPointer<LiveDeliverySetUp> part_;
    std::weak_ptr<FieldAnchor> anchor_;
    FieldTextAccessor* fx_;
};

LiveDeliverySetUp::LiveDeliverySetUp(const ControllerContext& context, DictationRuns& runs,
                                     FieldAnchoring& anchoring, const DeliveryProgress& progress,
                                     LiveDictationDriver& live, DictationDelivery& delivery)
    : ControllerPart(context, runs), anchoring_(anchoring), progress_(progress), live_(live),
      delivery_(delivery) {}

LiveDeliverySetUp::~LiveDeliverySetUp() = default;

// The coordinator's hold on the return to the start field (or the anchored one); it keeps the
// return alive and answers as a failed return once the part is gone.
class LiveDeliverySetUp::ReturnHold final : public live::StartFieldHold {
public:
    ReturnHold(QPointer<LiveDeliverySetUp> part, std::shared_ptr<RestoreTask> restore)
        : part_(std::move(part)), restore_(std::move(restore)) {}

    // Stops the return under way for good.
    static void stop(const std::weak_ptr<RestoreTask>& weak) {
        if (auto r = weak.lock()) {
            r->task.cancel();
            r->focusRevoked->raise();
        }
    }

    void restore(Restored done) override {
        if (!part_)
            return done(false);
        part_->restoreStartField(restore_, std::move(done));
    }
    bool gate() override { return restore_->startFieldReturn->check(); }
    void cancel() override { stop(restore_); }
    void confirm(QString prefix, QString rest, Confirmed done) override {
        if (!part_)
            return done(false, false);
        part_->confirmStartFieldDelivery(restore_, std::move(prefix), std::move(rest), std::move(done));
    }
    std::optional<StartFieldCheck> check() override { return restore_->startFieldReturn->lastCheck(); }

private:
    QPointer<LiveDeliverySetUp> part_;
    std::shared_ptr<RestoreTask> restore_;
};

void LiveDeliverySetUp::configureStreamMode(DictationConfig& config) {
    const bool live = deliversLive(current().outputMode());
    config.mode = live || current().agentCapture() ? QStringLiteral("live") : QStringLiteral("standard");
    if (current().outputMode() == DictationOutputMode::direct &&
        settings().styleFlags(current().record().contextKey).lowercase)
        config.lowercase = true;
    bool enhance = false;
    if (live) {
        enhance = true;
        if (settings().effectiveEnhancementLevel() == EnhancementLevel::none) {
            const ContentModule* m =
                current().record().module ? ContentModule::lookup(*current().record().module) : nullptr;
            enhance = m && m->forcesEnhancement;
        }
    }
    config.liveEnhanceRequested = enhance;
    if (live && enhance && !config.targetLanguage && !current().record().module)
        config.epochMode = true;
}

// Commands, the insert record and the web writes come with the coordinator; the paste, the
// learning, the guards and the late rescue with the delivery's configuration.
class LiveDeliverySetUp::StartingPeers final : public DirectDictationCoordinator::PeerMaker {
public:
    StartingPeers(LiveDeliverySetUp& setUp, const std::optional<AnchorOrder>& order, bool commandsActive)
        : setUp_(setUp), order_(order), commandsActive_(commandsActive) {}

    DirectDictationCoordinator::Peers
    make(const std::weak_ptr<DirectDictationCoordinator>& made) const override {
        std::shared_ptr<DeliveryWebField> webField;
        // The web write: through the order's writer, refused at once when the field is
        // unreachable.
        if (order_ && order_->writer)
            webField = makeWebWriter(order_->writer);
        else if (order_ && order_->transport == AnchorTransport::unavailable)
            webField = makeWebWriter(nullptr);
        else
            webField = std::make_shared<PastingWebField>();
        const bool webOrder = order_ && order_->transport == AnchorTransport::web;
        return DirectDictationCoordinator::Peers(
            setUp_.makeCommands(made, commandsActive_),
            setUp_.makeInserts(webOrder, order_ ? order_->anchor : nullptr), std::move(webField),
            std::make_shared<NoPaste>(), std::make_shared<LearningOff>(), std::make_shared<UnguardedField>(),
            std::make_shared<NoLateRescue>());
    }

private:
    LiveDeliverySetUp& setUp_;
    const std::optional<AnchorOrder>& order_;
    bool commandsActive_;
};

std::shared_ptr<DirectDictationCoordinator>
LiveDeliverySetUp::setUpDirectCoordinator(bool commandsRequested, const std::optional<AnchorOrder>& order,
                                          std::optional<InsertionTarget> target) {
    using namespace detail_LiveDeliverySetUp;
    const bool commandsOff =
        current().editOverride() && current().editOverride()->editCommandsRaw == QStringLiteral("off");
    Q_EMIT commandsDecided(commandsRequested && !commandsOff);
    const bool commandsActive = current().record().commandsActive;
    // What is known of the field.
    DirectDictationCoordinator::Setup setup;
    if (order) {
        if (order->anchor && order->anchor->web)
            setup.webSingleLine = order->anchor->web->singleLine;
        else
            setup.webSingleLine = order->anchor && order->anchor->axSingleLine();
        setup.webContext = order->webContext;
    }
    const bool pasteRoute = !order || order->transport == AnchorTransport::paste;
    const bool anchorAway = order && order->anchor && !order->anchor->web && !order->focused;
    if (pasteRoute && !target)
        // The anchored field while another application has the focus: the text goes there once the
        // field is brought back, not into the field in front.
        target = anchorAway ? order->anchor->insertionTarget() : captureInsertionTarget(fx(), std::nullopt);
    setup.targetBinding = target;
    if (pasteRoute && anchorAway) {
        setup.startOutputField = order->anchor->field();
    } else if (pasteRoute && target && target->pasteElement) {
        FieldTextAccessor* accessor = &fx();
        const std::int64_t pid = target->app.pid;
        const auto field = accessor->snapshotRead<std::optional<LiveOutputField>>(
            kOutputFieldBudget, [accessor, pid] { return accessor->liveOutputField(pid); });
        if (field && *field)
            setup.startOutputField = (*field)->element;
    }
    setup.sessionMainLanguage = current().record().translationActive ? settings().translationTargetLanguage()
                                                                     : settings().mainLanguage();
    if (!session().sourceDictationId().isEmpty())
        setup.telemetryID = session().sourceDictationId();

    auto c =
        DirectDictationCoordinator::create(&fx(), collaborators().keySynth.shared(),
                                           StartingPeers(*this, order, commandsActive), std::move(setup));
    live_.adoptCoordinator(c);
    return c;
}

void LiveDeliverySetUp::installLearning(DirectDictationCoordinator& coordinator,
                                        const std::optional<QString>& dictationID) {
    if (!settings().autoDictionaryLearning() || current().record().translationActive ||
        current().agentCapture() || !dictationID || !coordinator.target())
        return;
    const std::optional<QString> user = context().signedInUserID();
    if (!user)
        return;
    coordinator.setLearning(makeLearning(runs().insertCallbackEpoch(), user, coordinator.target()->app.pid,
                                         *dictationID, current().record().editLangMain));
}

void LiveDeliverySetUp::configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>& c,
                                              const std::optional<QString>& dictationID,
                                              const std::optional<StartFieldBinding>& startBinding,
                                              const std::shared_ptr<FieldAnchor>& anchor) {
    using namespace detail_LiveDeliverySetUp;
    if (!c)
        return;
    const std::uint64_t serial = live_.coordinator() == c ? live_.coordinatorSerial() : 0;
    const int epoch = runs().insertCallbackEpoch();
    QPointer<LiveDeliverySetUp> self(this);
    c->setExplicitTarget(anchor != nullptr);
    installLearning(*c, dictationID);

    const std::shared_ptr<const DeliveryGuard> anchorGuard = anchor ? anchor->focusGuard() : nullptr;
    std::optional<StartPageGuard> pageGuard;
    if (!anchor && startBinding)
        pageGuard = StartFieldReturn::pageGuard(fx(), *startBinding);
    c->setGuards(makeGuards(anchorGuard, pageGuard));

    // The return to the start field (or the anchored field).
    std::unique_ptr<StartFieldReturn> startReturn;
    if (anchor && anchor->axCurrent) {
        const StartFieldPage page = startBinding ? startBinding->page : anchor->page();
        const auto baseline = startBinding ? startBinding->baseline : std::nullopt;
        std::weak_ptr<FieldAnchor> weakAnchor = anchor;
        startReturn =
            StartFieldReturn::fromAnchor(fx(), anchor->app(), anchor->field(), page, anchor->invalidation(),
                                         baseline, std::make_shared<EpochGuard>(self, epoch));
    } else if (!anchor && c->target() && startBinding) {
        startReturn = StartFieldReturn::fromTarget(fx(), *c->target(), *startBinding);
    }
    if (startReturn) {
        auto restore = std::make_shared<RestoreTask>();
        restore->startFieldReturn = std::move(startReturn);
        restore->anchor = anchor;
        restore->startFieldReturn->setOwnPanels(std::make_shared<OwnPanelKeyCheck>(this, seams()));
        std::weak_ptr<RestoreTask> weakRestore = restore;
        QObject::connect(restore->startFieldReturn.get(), &StartFieldReturn::interrupted,
                         [weakRestore] { ReturnHold::stop(weakRestore); });
        // The coordinator keeps the return alive through its hold.
        c->setStartFieldReturn(std::make_shared<ReturnHold>(self, restore));
    }

    // Pasting, its proofs and the notices for text that could not be delivered.
    c->setPaste(makePaste(serial, epoch, dictationID));
    c->setLateRescue(makeLateRescue(epoch, anchor != nullptr, anchor, dictationID));

    // Edit commands may change the field only while it is still the one being dictated into.
    editExecutor().liveMutationGuardIsAnchor = anchor != nullptr;
    const std::optional<std::int64_t> targetPid =
        c->target() ? std::optional(c->target()->app.pid) : std::nullopt;
    if (anchor || pageGuard)
        editExecutor().liveMutationGuard =
            std::make_shared<FieldMutationGuard>(fx(), targetPid, anchorGuard, pageGuard);
    else
        editExecutor().liveMutationGuard = nullptr;
}

void LiveDeliverySetUp::configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>& c,
                                                     const std::optional<QString>& dictationID,
                                                     const AnchorOrder& order) {
    using namespace detail_LiveDeliverySetUp;
    if (!c)
        return;
    const std::uint64_t serial = live_.coordinator() == c ? live_.coordinatorSerial() : 0;
    const int epoch = runs().insertCallbackEpoch();
    QPointer<LiveDeliverySetUp> self(this);
    const std::shared_ptr<FieldAnchor> anchor = order.anchor;
    c->setExplicitTarget(true);
    installLearning(*c, dictationID);
    // The web anchor has no element to confirm the focus of: as the coordinator's guard it never
    // holds.
    c->setGuards(makeGuards(std::make_shared<NeverHolds>(), std::nullopt));
    c->setLateRescue(makeLateRescue(epoch, true, anchor, dictationID));

    editExecutor().liveMutationGuardIsAnchor = true;
    editExecutor().liveMutationGuard = std::make_shared<WebAnchorMutationGuard>(self, anchor, fx());
    if (anchor && !anchor->axCurrent)
        editExecutor().clearInsertStack();

    if (!order.writer || !anchor || !anchor->web)
        return;
    std::shared_ptr<WebFieldWriter> writer = order.writer;
    anchoring_.noteWebDelivery(serial, writer->target());
    c->setWebField(makeAnchoredWebField(writer, anchor, epoch, serial));
}

void LiveDeliverySetUp::recordWebInsert(const std::shared_ptr<FieldAnchor>& anchor, const WebFieldAnchor& web,
                                        const QString& text, WebWritePath path, bool amend) {
    state_.webUndoGuard = std::pair(web.token, path);
    const bool hasElement = anchor && anchor->axCurrent;
    if (hasElement)
        editExecutor().lastAnchorWrite =
            EditCommandExecutor::AnchorWrite{anchor->field(), anchor->app().pid, path};
    if (hasElement && anchoring_.fieldAnchor() == anchor) {
        if (amend)
            editExecutor().amendLastInsert(text, path);
        else
            editExecutor().recordAnchorInsert(text, anchor->field(), anchor->app().pid, path);
    } else {
        editExecutor().clearInsertStack();
    }
}

} // namespace zv
