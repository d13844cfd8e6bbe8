// Voice edit commands and spoken text modules while text is typed live, and the decisions on the
// live stream's command candidates. The service holds the text after a marked segment until it
// hears "keep" or "consume"; candidates are therefore decided strictly in sequence order, and a
// candidate waits until every earlier segment is settled. Closures handed out hold the commands
// weakly and check that their run and decision generation are still current.

#include "controller/LiveDictationCommands.h"

#include "delivery/DirectDictationCoordinator.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "fields/Interruption.h"
#include "fields/StartFieldReturn.h"
#include "foundation/MainQueue.h"
#include "models/Notification.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace detail_LiveDictationCommands {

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

// A probed segment's decision: an edit command of the running dictation, or none; `answer` hears
// whether it was taken as a command.
class ProbeDecision final : public live::CommandDecision {
public:
    ProbeDecision(QPointer<LiveDictationCommands> commands, QString l1, QString raw,
                  std::function<void(bool)> answer)
        : commands_(std::move(commands)), l1_(std::move(l1)), raw_(std::move(raw)),
          answer_(std::move(answer)) {}

    live::CommandResolution resolve() override {
        if (!commands_)
            return live::CommandResolution::notCommand();
        if (auto request = commands_->resolveEditCommand(l1_, raw_, true))
            return live::CommandResolution::execute(*request);
        return live::CommandResolution::notCommand();
    }
    void decided(live::DecisionOutcome outcome) override {
        if (answer_)
            answer_(outcome == live::DecisionOutcome::consumed);
    }

private:
    QPointer<LiveDictationCommands> commands_;
    QString l1_;
    QString raw_;
    std::function<void(bool)> answer_;
};

constexpr Duration kFieldReadBudget = std::chrono::milliseconds(150);

} // namespace detail_LiveDictationCommands

LiveDictationCommands::LiveDictationCommands(const ControllerContext& context, DictationRuns& runs,
                                             const AnchoredField& anchoring,
                                             DictationRuns::LiveDriverWrites writes,
                                             const std::shared_ptr<DirectDictationCoordinator>& coordinator)
    : ControllerPart(context, runs), anchoring_(anchoring), coordinator_(coordinator), writes_(writes) {}

std::optional<EditCommandRequest> LiveDictationCommands::resolveEditCommand(const QString& l1,
                                                                            const QString& raw, bool direct) {
    using namespace detail_LiveDictationCommands;
    const auto [german, english] = EditCommandSpec::languageFlags(current().record().editLangMain);
    const std::optional<EditCommandMatch> first = EditCommandRequest::parse(l1, german, english, direct);
    const std::optional<EditCommandMatch> second =
        raw.isEmpty() ? std::nullopt : EditCommandRequest::parse(raw, german, english, direct);
    const std::optional<EditCommandMatch>& match = first ? first : second;
    if (!match)
        return std::nullopt;
    const Action action = match->action;

    const bool guardRefuses = editExecutor().liveMutationGuardIsAnchor && editExecutor().liveMutationGuard &&
                              !editExecutor().liveMutationGuard->holds();
    if (!needsNoField(action) && !guardRefuses) {
        FieldTextAccessor* fx = &fields();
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
        if (changesSelectionCase(action) && capability.element) {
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

bool LiveDictationCommands::isLiveEditCommand(const QString& l1, const QString& raw) const {
    if (current().outputMode() != DictationOutputMode::direct || !current().record().commandsActive)
        return false;
    const auto [german, english] = EditCommandSpec::languageFlags(current().record().editLangMain);
    if (EditCommandRequest::parse(l1, german, english, true))
        return true;
    return !raw.isEmpty() && EditCommandRequest::parse(raw, german, english, true).has_value();
}

// A spoken text module's gate: bound to the signed-in user and the gate generation it was made
// in; false once the commands are gone.
class LiveDictationCommands::TextModuleGate final : public DeliveryGuard {
public:
    TextModuleGate(LiveDictationCommands* commands, std::optional<qint64> userID, std::int64_t generation,
                   std::shared_ptr<const DeliveryGuard> anchorGuard)
        : self_(commands), userID_(userID), generation_(generation), anchorGuard_(std::move(anchorGuard)) {}

    bool holds() const override {
        const LiveDictationCommands* self = self_.data();
        if (!self || !userID_ || !self->store().session() || self->store().session()->profile.id != *userID_)
            return false;
        if (self->state_.textModuleGateGeneration != generation_)
            return false;
        if (!self->seams().textModules.usable())
            return false;
        return !anchorGuard_ || anchorGuard_->holds();
    }

private:
    QPointer<const LiveDictationCommands> self_;
    std::optional<qint64> userID_;
    std::int64_t generation_;
    std::shared_ptr<const DeliveryGuard> anchorGuard_;
};

std::shared_ptr<const DeliveryGuard>
LiveDictationCommands::makeTextModuleGate(std::shared_ptr<const DeliveryGuard> anchorGuard) {
    std::optional<qint64> userID;
    if (store().session())
        userID = store().session()->profile.id;
    return std::make_shared<TextModuleGate>(this, userID, state_.textModuleGateGeneration,
                                            std::move(anchorGuard));
}

std::function<void()> LiveDictationCommands::textModuleStopBaseline() {
    UserInputSnapshot baseline;
    if (const auto snapshot = seams().frontApp.inputSnapshot()) {
        baseline = *snapshot;
    } else if (const UserInputObserver* observer = UserInputObserver::shared()) {
        const UserInputObserver::Snapshot now = observer->snapshot();
        baseline = {now.keys, now.clicks, now.generation, now.observing};
    }
    std::shared_ptr<const DeliveryGuard> gate = makeTextModuleGate(current().textModuleAnchorGuard());
    QPointer<LiveDictationCommands> self(this);
    return [self, baseline, gate = std::move(gate)] {
        if (self)
            self->writes_.setTextModuleStop(TextModuleStop{self->captureStopFieldReturn(), baseline, gate});
    };
}

void LiveDictationCommands::clearTextModuleStop() {
    writes_.setTextModuleStop(std::nullopt);
}

// The decision at a barrier of the live stream, bound to the dictation and the decision generation
// it was made in; once the commands are gone or moved on it resolves as no command and does nothing.
class LiveDictationCommands::EpochDecision final : public live::CommandDecision {
public:
    EpochDecision(LiveDictationCommands* commands, qint64 seq, const EpochBarrier& barrier)
        : commands_(commands), serial_(commands->runs().runSerial()),
          generation_(commands->state_.liveDecisionGeneration), seq_(seq), l1_(barrier.l1),
          raw_(barrier.raw) {}

    live::CommandResolution resolve() override {
        if (!commands_ || commands_->runs().runSerial() != serial_ ||
            commands_->state_.liveDecisionGeneration != generation_)
            return live::CommandResolution::notCommand();
        return commands_->resolveBarrierDecision(seq_, l1_, raw_);
    }
    void decided(live::DecisionOutcome result) override {
        if (!commands_ || commands_->runs().runSerial() != serial_)
            return;
        commands_->state_.epochDecisionTokens.erase(seq_);
        if (result == live::DecisionOutcome::invalidated)
            return;
        commands_->session().resolveEpochBarrier(seq_, result == live::DecisionOutcome::consumed);
        commands_->decideEpochBarrier();
    }

private:
    QPointer<LiveDictationCommands> commands_;
    std::uint64_t serial_;
    std::int64_t generation_;
    qint64 seq_;
    QString l1_;
    QString raw_;
};

void LiveDictationCommands::decideEpochBarrier() {
    using State = LiveEpochLedger::SegmentState;
    for (;;) {
        DictationSession& s = session();
        if (state_.epochBarrierQueue.empty())
            return;
        const qint64 seq = state_.epochBarrierQueue.front().cmdSeq;
        if (const auto& ledger = s.epochLedger()) {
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
            if (current().record().commandsActive && coordinator_) {
                const std::optional<std::int64_t> token =
                    coordinator_->enqueueDecision(std::make_shared<EpochDecision>(this, seq, barrier));
                if (token)
                    state_.epochDecisionTokens[seq] = *token;
                return; // the outcome continues the queue
            }
            s.resolveEpochBarrier(seq, false);
            continue;
        }

        state_.epochTextModuleSeqs.insert(seq);
        s.resolveEpochBarrier(seq, true);
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*barrier.textModule)) {
            if (coordinator_)
                coordinator_->submitSegment(literal->text, std::nullopt, false);
        } else {
            handleTextModuleCommand(*barrier.textModule, std::nullopt, barrier.baseline, barrier.stillValid);
        }
    }
}

live::CommandResolution LiveDictationCommands::resolveBarrierDecision(qint64 cmdSeq, const QString& l1,
                                                                      const QString& raw) {
    using namespace detail_LiveDictationCommands;
    DictationSession& s = session();
    if (!coordinator_)
        return live::CommandResolution::notCommand();
    const std::optional<EditCommandRequest> request =
        resolveEditCommand(l1, raw, current().outputMode() == DictationOutputMode::direct);
    if (!request)
        return live::CommandResolution::notCommand();
    if (request->action != Action::addToDictionary) {
        s.markFirstResultSeen();
        s.setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        return live::CommandResolution::execute(*request);
    }
    if (!coordinator_->takesDictionaryCommand())
        return live::CommandResolution::notCommand();
    s.markFirstResultSeen();
    s.setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
    state_.pendingDictionaryPanel = true;
    return live::CommandResolution::consumedWithoutFieldAction();
}

void LiveDictationCommands::cancelEpochDecisions() {
    ++state_.liveDecisionGeneration;
    state_.epochBarrierQueue.clear();
    const std::map<qint64, std::int64_t> tokens = std::exchange(state_.epochDecisionTokens, {});
    // Each pending decision reports "invalidated", which sends nothing to the service.
    for (const auto& [seq, token] : tokens)
        if (coordinator_)
            coordinator_->resolveDecision(token);
}

void LiveDictationCommands::postEpochDecision() {
    QPointer<LiveDictationCommands> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->decideEpochBarrier();
    });
}

std::optional<EditCommandRequest> LiveDictationCommands::resolveLiveCommand(std::uint64_t runSerial,
                                                                            const QString& text) {
    if (runs().runSerial() != runSerial)
        return std::nullopt;
    return resolveEditCommand(text, QString(), true);
}

void LiveDictationCommands::stopRecordingSessionOnMain() {
    QPointer<LiveDictationCommands> self(this);
    MainQueue::instance().post([self] {
        if (self && self->session().phase() == DictationSession::Phase::recording)
            self->session().stop();
    });
}

std::optional<TextModuleCommand>
LiveDictationCommands::matchTextModuleCommand(const std::optional<QString>& text,
                                              const std::optional<QString>& before) {
    if (!text || !seams().textModules.usable())
        return std::nullopt;
    return seams().textModules.match(*text, before, current().record().editLangMain);
}

void LiveDictationCommands::handleTextModuleCommand(const TextModuleCommand& command,
                                                    std::optional<TextModuleStarter::Request> request,
                                                    std::optional<UserInputSnapshot> baseline,
                                                    std::shared_ptr<const DeliveryGuard> stillValid) {
    namespace C = TextModuleCommandCase;
    const auto notice = [this](const QString& title, const std::optional<QString>& detail) {
        postCommandRefusalNotice(title, detail);
    };
    if (const auto* missing = std::get_if<C::NotFound>(&command)) {
        if (missing->query.isEmpty())
            notice(QCoreApplication::translate("DictationPipeline", "Welcher Textbaustein?"),
                   QCoreApplication::translate("DictationPipeline", "Nennen Sie den Namen direkt danach."));
        else
            // One translatable title with the spoken name as a placeholder, kept as plain text.
            notice(QCoreApplication::translate("DictationPipeline", "Textbaustein „%1“ nicht gefunden")
                       .arg(missing->query),
                   std::nullopt);
        return;
    }
    if (std::holds_alternative<C::Ambiguous>(command))
        return notice(
            QCoreApplication::translate("DictationPipeline", "Textbaustein nicht eindeutig"),
            QCoreApplication::translate("DictationPipeline", "Mehrere Bausteine passen zu diesem Namen."));
    if (std::holds_alternative<C::Unsure>(command))
        return notice(QCoreApplication::translate("DictationPipeline", "Textbaustein nicht erkannt"),
                      QCoreApplication::translate("DictationPipeline", "Sagen Sie den Namen noch einmal."));
    const auto* hit = std::get_if<C::Hit>(&command);
    if (!hit)
        return; // a literal is text, handled where it arrived
    if (!request) {
        TextModuleStarter::Request r;
        r.module = hit->module;
        r.target = current().textModuleTarget();
        r.inputBaseline =
            baseline ? *baseline : seams().frontApp.inputSnapshot().value_or(UserInputSnapshot{});
        r.dictationID = current().dictationID();
        r.stillValid =
            stillValid ? std::move(stillValid) : makeTextModuleGate(current().textModuleAnchorGuard());
        request = std::move(r);
    }
    if (current().outputMode() == DictationOutputMode::direct)
        stopRecordingSessionOnMain();
    collaborators().textModuleStarter.start(std::move(*request));
}

bool LiveDictationCommands::queueManifestBarrier(const QString& l1, const QString& raw, qint64 cmdSeq) {
    std::optional<TextModuleCommand> command = matchTextModuleCommand(l1, raw);
    if (!command && !isLiveEditCommand(l1, raw))
        return false;
    EpochBarrier barrier;
    barrier.cmdSeq = cmdSeq;
    barrier.l1 = l1;
    barrier.raw = raw;
    barrier.baseline = seams().frontApp.inputSnapshot().value_or(UserInputSnapshot{});
    barrier.textModule = std::move(command);
    barrier.stillValid = makeTextModuleGate(current().textModuleAnchorGuard());
    state_.epochBarrierQueue.push_back(std::move(barrier));
    // Decided after the session has sent the "barrier" answer this handler leads to.
    postEpochDecision();
    return true;
}

bool LiveDictationCommands::handleFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) {
    using namespace detail_LiveDictationCommands;
    std::optional<EpochBarrier> found;
    for (auto it = state_.epochBarrierQueue.begin(); it != state_.epochBarrierQueue.end();) {
        if (it->cmdSeq != cmdSeq) {
            ++it;
            continue;
        }
        if (!found)
            found = std::move(*it);
        it = state_.epochBarrierQueue.erase(it);
    }
    if (!found && state_.epochTextModuleSeqs.contains(cmdSeq))
        return true;
    DictationSession& s = session();
    if (found && found->textModule) {
        state_.epochTextModuleSeqs.insert(cmdSeq);
        s.markFirstResultSeen();
        s.setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*found->textModule)) {
            if (coordinator_)
                coordinator_->submitSegment(literal->text, std::nullopt, false);
        } else {
            handleTextModuleCommand(*found->textModule, std::nullopt, found->baseline, found->stillValid);
        }
        return true;
    }
    if (const auto token = state_.epochDecisionTokens.find(cmdSeq);
        token != state_.epochDecisionTokens.end()) {
        const std::int64_t value = token->second;
        state_.epochDecisionTokens.erase(token);
        if (coordinator_)
            coordinator_->resolveDecision(value);
        return false;
    }
    if (!current().record().commandsActive || !coordinator_ || !coordinator_->acceptsCommandNow())
        return false;
    const std::optional<EditCommandRequest> request = resolveEditCommand(l1, raw, true);
    if (!request)
        return false;
    if (request->action != EditCommandAction::addToDictionary) {
        s.markFirstResultSeen();
        s.setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        return coordinator_->executeCommandNow(*request);
    }
    if (!coordinator_->takesDictionaryCommand())
        return false;
    s.markFirstResultSeen();
    s.setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
    state_.pendingDictionaryPanel = true;
    return true;
}

std::optional<LiveDictationCommands::HeldProbe>
LiveDictationCommands::decideCommandProbe(const QString& l1, const QString& raw,
                                          std::function<void(bool)> answer) {
    if (current().outputMode() != DictationOutputMode::direct) {
        if (answer)
            answer(false);
        return std::nullopt;
    }
    // A spoken text-module command wins over an edit command of the same words.
    {
        if (auto command = matchTextModuleCommand(l1, raw)) {
            if (answer)
                answer(true);
            if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
                if (coordinator_)
                    coordinator_->submitStreamSegment(literal->text, std::nullopt, true);
            } else {
                handleTextModuleCommand(*command, std::nullopt, std::nullopt, {});
            }
            return std::nullopt;
        }
    }
    if (current().record().commandsActive && coordinator_ && isLiveEditCommand(l1, raw)) {
        const std::optional<std::int64_t> token =
            coordinator_->enqueueDecision(std::make_shared<detail_LiveDictationCommands::ProbeDecision>(
                QPointer<LiveDictationCommands>(this), l1, raw, answer));
        if (!token)
            return std::nullopt;
        return HeldProbe{coordinator_, *token};
    }
    if (answer)
        answer(false);
    return std::nullopt;
}

EditCommandContext LiveDictationCommands::editCommandContext() {
    EditCommandContext context;
    // The run's edit target: the bundle identifier, and the page's host where there is one.
    if (const auto& target = current().record().editContext)
        context.pathKey = target->pathKey();
    context.mode = current().editOverride() ? current().editOverride()->selectionPath() : std::nullopt;
    if (!state_.runFieldCapability || state_.runFieldCapability->first != runs().runSerial())
        state_.runFieldCapability = std::pair{runs().runSerial(), FieldCapability::classify(fields())};
    if (state_.runFieldCapability && state_.runFieldCapability->first == runs().runSerial())
        context.capability = state_.runFieldCapability->second;
    return context;
}

void LiveDictationCommands::postCommandRefusalNotice(const QString& title,
                                                     const std::optional<QString>& detail) {
    Q_EMIT refused();
    NotificationEvent e = NotificationEvent::make(NotificationRootCause::editCommandRefused,
                                                  NotificationSeverity::info, NotificationLifecycle::resolved,
                                                  NotificationAutoDismiss{6.0}, ZVIcon::info, title, detail);
    e.dictationID = current().dictationID();
    seams().notices.post(e);
}

std::optional<TextModuleStarter::StartField> LiveDictationCommands::captureStopFieldReturn() {
    using namespace detail_LiveDictationCommands;
    FieldTextAccessor* fx = &fields();
    const auto target = fx->snapshotRead<std::optional<InsertionTarget>>(
        kFieldReadBudget, [fx] { return captureInsertionTarget(*fx, std::nullopt); });
    if (!target || !*target)
        return std::nullopt;
    const auto binding = fx->snapshotRead<std::optional<StartFieldBinding>>(
        kFieldReadBudget, [fx, t = **target] { return StartFieldReturn::captureBinding(*fx, t); });
    if (!binding || !*binding)
        return std::nullopt;
    std::shared_ptr<const DeliveryGuard> check =
        StartFieldReturn::checkGuard(StartFieldReturn::fromTarget(*fx, **target, **binding));
    if (!check)
        return std::nullopt;
    return TextModuleStarter::StartField{TargetApplication{(*target)->app.pid}, std::move(check)};
}

} // namespace zv
