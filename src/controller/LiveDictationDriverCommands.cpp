// Voice edit commands spoken while text is typed live, and the decisions on the live stream's
// command candidates. The service holds the text after a marked segment until it hears "keep" or
// "consume"; candidates are therefore decided strictly in sequence order, and a candidate waits
// until every earlier segment is settled. Closures handed out hold the driver weakly and
// check that their run and decision generation are still current.

#include "controller/LiveDictationDriver.h"

#include "delivery/DirectDictationCoordinator.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "fields/Interruption.h"
#include "foundation/MainQueue.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

namespace detail_LiveDictationDriverCommands {

using Action = EditCommandAction;

bool needsNoField(Action action) {
    switch (action) {
    case Action::undo:
    case Action::goToParagraphEnd:
    case Action::goToParagraphStart:
    case Action::goToLineEnd:
    case Action::goToLineStart:
    case Action::addToDictionary:
        return true;
    default:
        return false;
    }
}

bool changesSelectionCase(Action action) {
    return action == Action::allCapsSelection || action == Action::lowercaseSelection ||
           action == Action::capitalizeSelection;
}

// Whether the coordinator's queue is still open for a live decision about an add-to-dictionary
// command: nothing written into the field, so nothing can be lost by taking the words out.
bool coordinatorTakesDictionaryCommand(const DirectDictationCoordinator& c) {
    return !c.finished && c.endReason == live::EndReason::normal && !c.assistantCollecting;
}

} // namespace detail_LiveDictationDriverCommands

std::optional<EditCommandRequest> LiveDictationDriver::resolveEditCommand(const QString& l1,
                                                                          const QString& raw, bool direct) {
    using namespace detail_LiveDictationDriverCommands;
    if (!links().settings)
        return std::nullopt;
    const auto [german, english] = EditCommandSpec::languageFlags(current().record().editLangMain);
    const std::optional<EditCommandMatch> first = EditCommandRequest::parse(l1, german, english, direct);
    const std::optional<EditCommandMatch> second =
        raw.isEmpty() ? std::nullopt : EditCommandRequest::parse(raw, german, english, direct);
    const std::optional<EditCommandMatch>& match = first ? first : second;
    if (!match)
        return std::nullopt;
    const Action action = match->action;

    const bool guardRefuses = links().editExecutor && links().editExecutor->liveMutationGuardIsAnchor &&
                              links().editExecutor->liveMutationGuard &&
                              !links().editExecutor->liveMutationGuard();
    if (!needsNoField(action) && !guardRefuses) {
        FieldTextAccessor* fx = fields();
        if (!state_.runFieldCapability || state_.runFieldCapability->first != runs().runSerial())
            state_.runFieldCapability =
                std::pair{runs().runSerial(), fx ? FieldCapability::classify(*fx) : FieldCapability{}};
        const FieldCapability& capability = state_.runFieldCapability->second;
        if (capability.isNoneOrUndetermined()) {
            if (capability.secureBlocked || !current().editOverride() ||
                !current().editOverride()->editCommandsRaw ||
                *current().editOverride()->editCommandsRaw != QLatin1String("on"))
                return std::nullopt;
        }
        if (changesSelectionCase(action) && fx && capability.element) {
            // A case change with nothing selected would only surprise; an unreadable selection
            // is left to the command, which reads it again.
            if (capability.isMarkerEditor()) {
                const auto selection = fx->markerSelection(*capability.element);
                if (selection && selection->start == selection->end)
                    return std::nullopt;
            } else {
                const auto selected =
                    fx->stringAttribute(*capability.element, QStringLiteral("AXSelectedText"));
                if (selected && selected->isEmpty())
                    return std::nullopt;
            }
        }
    }

    EditCommandRequest request{action, {}};
    if (first && first->argument)
        request.arguments << *first->argument;
    if (second && second->action == action && second->argument &&
        !request.arguments.contains(*second->argument))
        request.arguments << *second->argument;
    return request;
}

bool LiveDictationDriver::isLiveEditCommand(const QString& l1, const QString& raw) const {
    if (current().outputMode() != DictationOutputMode::direct || !current().record().commandsActive)
        return false;
    const auto [german, english] = EditCommandSpec::languageFlags(current().record().editLangMain);
    if (EditCommandRequest::parse(l1, german, english, true))
        return true;
    return !raw.isEmpty() && EditCommandRequest::parse(raw, german, english, true).has_value();
}

std::function<bool()> LiveDictationDriver::makeTextModuleGate(std::function<bool()> anchorGuard) {
    QPointer<LiveDictationDriver> self(this);
    std::optional<qint64> userID;
    if (links().store && links().store->session())
        userID = links().store->session()->profile.id;
    const std::int64_t generation = state_.textModuleGateGeneration;
    return [self, userID, generation, anchorGuard = std::move(anchorGuard)] {
        if (!self || !userID || !self->links().store || !self->links().store->session() ||
            self->links().store->session()->profile.id != *userID)
            return false;
        if (self->state_.textModuleGateGeneration != generation)
            return false;
        if (!self->seams().textModules.usable())
            return false;
        return !anchorGuard || anchorGuard();
    };
}

std::function<void()> LiveDictationDriver::textModuleStopBaseline() {
    UserInputSnapshot baseline;
    if (const auto snapshot = seams().frontApp.inputSnapshot()) {
        baseline = *snapshot;
    } else if (const UserInputObserver* observer = UserInputObserver::shared()) {
        const UserInputObserver::Snapshot now = observer->snapshot();
        baseline = {now.keys, now.clicks, now.generation, now.observing};
    }
    std::function<bool()> gate = makeTextModuleGate(current().textModuleAnchorGuard());
    QPointer<LiveDictationDriver> self(this);
    return [self, baseline, gate = std::move(gate)] {
        if (self)
            self->writes_.setTextModuleStop(TextModuleStop{self->captureStopFieldReturn(), baseline, gate});
    };
}

void LiveDictationDriver::clearTextModuleStop() {
    writes_.setTextModuleStop(std::nullopt);
}

// The decision at a barrier of the live stream, bound to the dictation and the decision generation
// it was made in; once the driver is gone or moved on it resolves as no command and does nothing.
class LiveDictationDriver::EpochDecision final : public live::CommandDecision {
public:
    EpochDecision(LiveDictationDriver* driver, const std::shared_ptr<DictationSession>& session, qint64 seq,
                  const EpochBarrier& barrier)
        : driver_(driver), serial_(driver->runs().runSerial()),
          generation_(driver->state_.liveDecisionGeneration), session_(session), seq_(seq), l1_(barrier.l1),
          raw_(barrier.raw) {}

    live::CommandResolution resolve() override {
        if (!driver_ || driver_->runs().runSerial() != serial_ ||
            driver_->state_.liveDecisionGeneration != generation_)
            return live::CommandResolution::notCommand();
        return driver_->resolveBarrierDecision(seq_, l1_, raw_);
    }
    void decided(live::DecisionOutcome result) override {
        if (!driver_ || driver_->runs().runSerial() != serial_)
            return;
        driver_->state_.epochDecisionTokens.erase(seq_);
        if (result == live::DecisionOutcome::invalidated)
            return;
        if (const auto session = session_.lock())
            session->resolveEpochBarrier(seq_, result == live::DecisionOutcome::consumed);
        driver_->decideEpochBarrier();
    }

private:
    QPointer<LiveDictationDriver> driver_;
    std::uint64_t serial_;
    std::int64_t generation_;
    std::weak_ptr<DictationSession> session_;
    qint64 seq_;
    QString l1_;
    QString raw_;
};

void LiveDictationDriver::decideEpochBarrier() {
    using State = LiveEpochLedger::SegmentState;
    for (;;) {
        const auto s = links().session.lock();
        if (!s || state_.epochBarrierQueue.empty())
            return;
        const qint64 seq = state_.epochBarrierQueue.front().cmdSeq;
        if (const auto& ledger = s->epochLedger()) {
            for (const LiveEpochLedger::Entry& e : ledger->entries()) {
                if (e.cmdSeq >= seq)
                    continue;
                const bool settled = e.state == State::Consumed || (e.state == State::Keep && e.confirmed);
                if (!settled)
                    return; // a later call retries once the earlier segment is settled
            }
        }
        EpochBarrier barrier = std::move(state_.epochBarrierQueue.front());
        state_.epochBarrierQueue.pop_front();

        if (!barrier.textModule) {
            if (current().record().commandsActive && state_.coordinator) {
                const std::optional<std::int64_t> token = state_.coordinator->enqueueDecision(
                    std::make_shared<EpochDecision>(this, s, seq, barrier));
                if (token)
                    state_.epochDecisionTokens[seq] = *token;
                return; // the outcome continues the queue
            }
            s->resolveEpochBarrier(seq, false);
            continue;
        }

        state_.epochTextModuleSeqs.insert(seq);
        s->resolveEpochBarrier(seq, true);
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*barrier.textModule)) {
            if (state_.coordinator)
                state_.coordinator->submitSegment(literal->text, std::nullopt, false);
        } else {
            handleTextModuleCommand(*barrier.textModule, std::nullopt, barrier.baseline, barrier.stillValid);
        }
    }
}

live::CommandResolution LiveDictationDriver::resolveBarrierDecision(qint64 cmdSeq, const QString& l1,
                                                                    const QString& raw) {
    using namespace detail_LiveDictationDriverCommands;
    const auto s = links().session.lock();
    if (!s || !state_.coordinator)
        return live::CommandResolution::notCommand();
    const std::optional<EditCommandRequest> request =
        resolveEditCommand(l1, raw, current().outputMode() == DictationOutputMode::direct);
    if (!request)
        return live::CommandResolution::notCommand();
    if (request->action != Action::addToDictionary) {
        s->markFirstResultSeen();
        s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        return live::CommandResolution::execute(*request);
    }
    if (!coordinatorTakesDictionaryCommand(*state_.coordinator))
        return live::CommandResolution::notCommand();
    s->markFirstResultSeen();
    s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
    state_.pendingDictionaryPanel = true;
    return live::CommandResolution::consumedWithoutFieldAction();
}

void LiveDictationDriver::cancelEpochDecisions() {
    ++state_.liveDecisionGeneration;
    state_.epochBarrierQueue.clear();
    const std::map<qint64, std::int64_t> tokens = std::exchange(state_.epochDecisionTokens, {});
    // Each pending decision reports "invalidated", which sends nothing to the service.
    for (const auto& [seq, token] : tokens)
        if (state_.coordinator)
            state_.coordinator->resolveDecision(token);
}

void LiveDictationDriver::postEpochDecision() {
    QPointer<LiveDictationDriver> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->decideEpochBarrier();
    });
}

std::optional<EditCommandRequest> LiveDictationDriver::resolveLiveCommand(std::uint64_t runSerial,
                                                                          const QString& text) {
    if (runs().runSerial() != runSerial)
        return std::nullopt;
    return resolveEditCommand(text, QString(), true);
}

void LiveDictationDriver::stopRecordingSessionOnMain() {
    std::weak_ptr<DictationSession> weak = links().session;
    MainQueue::instance().post([weak] {
        if (const auto s = weak.lock(); s && s->phase() == DictationSession::Phase::recording)
            s->stop();
    });
}

} // namespace zv
