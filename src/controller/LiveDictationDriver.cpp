// What the session reports while a dictation records: final segments, speech progress, command
// probes, the epoch manifest, commit and fallback barrier of each live segment, the live
// microphone and the closed capture. Each report goes to an agent capture, the answer panel's
// question, or the live coordinator; spoken text-module and edit commands become barriers that
// hold live text until they are decided.

#include "controller/LiveDictationDriver.h"

#include "delivery/DirectDictationCoordinator.h"
#include "session/DictationSession.h"
#include "text/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"

#include <QCoreApplication>

namespace zv {

namespace detail_LiveDictationDriver {

QString tr(const char* text) {
    return QCoreApplication::translate("DictationPipeline", text);
}

// The live coordinator would run a command right now: nothing queued or outstanding ahead of it.
bool acceptsCommandNow(const DirectDictationCoordinator& c) {
    using Phase = live::StartFieldPhase;
    return !c.finished && !c.webPending && !c.pasteOutstanding && !c.acceptancePending &&
           !c.waitingForPredecessor && c.steps.empty() && c.startFieldPhase != Phase::restoring &&
           c.startFieldPhase != Phase::confirming && c.endReason == live::EndReason::normal &&
           !c.assistantCollecting && !c.deliveryCancelled;
}

// A probed segment's decision: an edit command of the running dictation, or none; `answer` hears
// whether it was taken as a command.
class ProbeDecision final : public live::CommandDecision {
public:
    ProbeDecision(QPointer<LiveDictationDriver> driver, QString l1, QString raw,
                  std::function<void(bool)> answer)
        : driver_(std::move(driver)), l1_(std::move(l1)), raw_(std::move(raw)), answer_(std::move(answer)) {}

    live::CommandResolution resolve() override {
        if (!driver_)
            return live::CommandResolution::notCommand();
        if (auto request = driver_->resolveEditCommand(l1_, raw_, true))
            return live::CommandResolution::execute(*request);
        return live::CommandResolution::notCommand();
    }
    void decided(live::DecisionOutcome outcome) override {
        if (answer_)
            answer_(outcome == live::DecisionOutcome::consumed);
    }

private:
    QPointer<LiveDictationDriver> driver_;
    QString l1_;
    QString raw_;
    std::function<void(bool)> answer_;
};

} // namespace detail_LiveDictationDriver

LiveDictationDriver::LiveDictationDriver(const ControllerContext& context, DictationRuns& runs,
                                         const AnchoredField& anchoring)
    : ControllerPart(context, runs), anchoring_(anchoring), writes_(runs) {}

bool LiveDictationDriver::liveCollectsAssistantQuestion() const {
    return state_.coordinator && state_.coordinator->assistantCollecting;
}

// What the session reports while it records; holds the driver weakly.
class LiveDictationDriver::LiveTextPeer : public SessionLiveText {
public:
    explicit LiveTextPeer(LiveDictationDriver* driver) : self_(driver) {}
    bool takesFinalSegments() const override { return true; }
    void speechProgress() override {
        if (self_)
            self_->handleSpeechProgress();
    }
    bool takesCommandProbes() const override { return true; }
    std::function<void()> commandProbe(const QString& l1, const QString& raw, qint64,
                                       std::function<void(bool)> completion) override {
        if (!self_) {
            if (completion)
                completion(false);
            return {};
        }
        // The decision does not depend on the command's sequence number; the barrier queue keeps it.
        const auto held = self_->decideCommandProbe(l1, raw, std::move(completion));
        if (!held)
            return {};
        return [weak = held->coordinator, id = held->token] {
            if (auto coordinator = weak.lock())
                coordinator->resolveDecision(id);
        };
    }
    bool epochManifest(const QString& l1, const QString& raw, qint64 cmdSeq) override {
        return self_ && self_->queueManifestBarrier(l1, raw, cmdSeq);
    }
    EpochTakeover epochCommit(const QString& text, std::optional<qint64> segIdx, bool fallback) override {
        return self_ ? self_->commitEpochSegment(text, segIdx, fallback) : EpochTakeover::Failed;
    }
    bool epochFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) override {
        return self_ && self_->handleFallbackBarrier(cmdSeq, l1, raw);
    }
    // The start arms one ready tone; only the first live report of the dictation spends it.
    void microphoneLive() override {
        if (self_)
            Q_EMIT self_->microphoneLive();
    }
    void captureClosed() override {
        if (self_)
            Q_EMIT self_->captureClosed();
    }

private:
    QPointer<LiveDictationDriver> self_;
};

void LiveDictationDriver::installLiveCallbacks(DictationSession& s) {
    s.setLiveText(std::make_shared<LiveTextPeer>(this));
    QObject::connect(&s, &DictationSession::segmentFinal, this, &LiveDictationDriver::handleFinalSegment,
                     Qt::UniqueConnection);
}

void LiveDictationDriver::handleFinalSegment(const DictationSegment& segment) {
    const QString& text = segment.text;
    const std::optional<qint64>& segIdx = segment.segIdx;
    const bool literal = segment.literal;
    if (current().agentCapture()) {
        Q_EMIT agentCaptureText(DictationMarkers::replace(text));
        return;
    }
    if (current().outputMode() == DictationOutputMode::panelLive) {
        if (!text.isEmpty())
            writes_.setPanelLiveDelivered(true);
        seams().assistant.appendToQuestion(text);
        return;
    }
    QString delivered = text;
    bool asLiteral = literal;
    if (!literal) {
        if (const auto command = matchTextModuleCommand(text, segment.rawText)) {
            if (const auto* l = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
                delivered = l->text;
                asLiteral = true;
            } else {
                handleTextModuleCommand(*command, std::nullopt, std::nullopt, {});
                return;
            }
        }
    }
    if (state_.coordinator && !state_.coordinator->finished)
        state_.coordinator->submitStreamSegment(delivered, segIdx, asLiteral);
}

void LiveDictationDriver::handleSpeechProgress() {
    if (current().agentCapture())
        Q_EMIT agentCaptureActivity();
}

std::optional<TextModuleCommand>
LiveDictationDriver::matchTextModuleCommand(const std::optional<QString>& text,
                                            const std::optional<QString>& before) {
    if (!text || !seams().textModules.usable())
        return std::nullopt;
    return seams().textModules.match(*text, before, current().record().editLangMain);
}

void LiveDictationDriver::handleTextModuleCommand(const TextModuleCommand& command,
                                                  std::optional<TextModuleStarter::Request> request,
                                                  std::optional<UserInputSnapshot> baseline,
                                                  std::function<bool()> stillValid) {
    using detail_LiveDictationDriver::tr;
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
        const auto s = links().session.lock();
        r.dictationID = s ? s->currentDictationID() : std::nullopt;
        r.stillValid =
            stillValid ? std::move(stillValid) : makeTextModuleGate(current().textModuleAnchorGuard());
        request = std::move(r);
    }
    if (current().outputMode() == DictationOutputMode::direct)
        stopRecordingSessionOnMain();
    if (const auto starter = links().textModuleStarter.lock())
        starter->start(std::move(*request));
}

bool LiveDictationDriver::queueManifestBarrier(const QString& l1, const QString& raw, qint64 cmdSeq) {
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

EpochTakeover LiveDictationDriver::commitEpochSegment(const QString& text, std::optional<qint64> segIdx,
                                                      bool flag) {
    if (current().outputMode() == DictationOutputMode::direct) {
        if (!state_.coordinator)
            return EpochTakeover::Failed;
        const EpochTakeover taken = state_.coordinator->submitSegment(text, segIdx, !flag);
        postEpochDecision();
        return taken;
    }
    if (current().outputMode() == DictationOutputMode::panelLive) {
        QString replaced = DictationMarkers::replace(text);
        if (!replaced.isEmpty())
            writes_.setPanelLiveDelivered(true);
        if (!flag && (replaced.contains(u'*') || replaced.contains(QLatin1String("<u>"))))
            replaced = InlineMarkupConverter::plainText(replaced);
        seams().assistant.appendToQuestion(replaced);
        return EpochTakeover::Inserted;
    }
    return EpochTakeover::Failed;
}

bool LiveDictationDriver::handleFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) {
    using detail_LiveDictationDriver::acceptsCommandNow;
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
    const auto s = links().session.lock();
    if (found && found->textModule) {
        state_.epochTextModuleSeqs.insert(cmdSeq);
        if (s) {
            s->markFirstResultSeen();
            s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        }
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*found->textModule)) {
            if (state_.coordinator)
                state_.coordinator->submitSegment(literal->text, std::nullopt, false);
        } else {
            handleTextModuleCommand(*found->textModule, std::nullopt, found->baseline, found->stillValid);
        }
        return true;
    }
    if (const auto token = state_.epochDecisionTokens.find(cmdSeq);
        token != state_.epochDecisionTokens.end()) {
        const std::int64_t value = token->second;
        state_.epochDecisionTokens.erase(token);
        if (state_.coordinator)
            state_.coordinator->resolveDecision(value);
        return false;
    }
    if (!current().record().commandsActive || !state_.coordinator || !acceptsCommandNow(*state_.coordinator))
        return false;
    const std::optional<EditCommandRequest> request = resolveEditCommand(l1, raw, true);
    if (!request)
        return false;
    if (request->action != EditCommandAction::addToDictionary) {
        if (s) {
            s->markFirstResultSeen();
            s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        }
        return state_.coordinator->executeCommandNow(*request);
    }
    if (state_.coordinator->finished || state_.coordinator->endReason != live::EndReason::normal ||
        state_.coordinator->assistantCollecting)
        return false;
    if (s) {
        s->markFirstResultSeen();
        s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
    }
    state_.pendingDictionaryPanel = true;
    return true;
}

std::optional<LiveDictationDriver::HeldProbe>
LiveDictationDriver::decideCommandProbe(const QString& l1, const QString& raw,
                                        std::function<void(bool)> answer) {
    using Coordinator = DirectDictationCoordinator;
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
                if (state_.coordinator && !state_.coordinator->finished) {
                    state_.coordinator->steps.push_back(
                        Coordinator::SegmentStep{literal->text, std::nullopt, false, true});
                    state_.coordinator->drain();
                }
            } else {
                handleTextModuleCommand(*command, std::nullopt, std::nullopt, {});
            }
            return std::nullopt;
        }
    }
    if (current().record().commandsActive && state_.coordinator && isLiveEditCommand(l1, raw)) {
        const std::optional<std::int64_t> token =
            state_.coordinator->enqueueDecision(std::make_shared<detail_LiveDictationDriver::ProbeDecision>(
                QPointer<LiveDictationDriver>(this), l1, raw, answer));
        if (!token)
            return std::nullopt;
        return HeldProbe{state_.coordinator, *token};
    }
    if (answer)
        answer(false);
    return std::nullopt;
}

} // namespace zv
