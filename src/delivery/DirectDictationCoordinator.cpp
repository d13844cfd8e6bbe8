#include "delivery/DirectDictationCoordinator.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "paste/KeySynth.h"
#include "text/InlineMarkupConverter.h"

#include <chrono>

namespace zv {

QString live::toRaw(EndReason reason) {
    switch (reason) {
    case EndReason::normal:
        return QStringLiteral("normal");
    case EndReason::focusLost:
        return QStringLiteral("focusLost");
    case EndReason::secureInput:
        return QStringLiteral("secureInput");
    case EndReason::fieldUnclear:
        return QStringLiteral("fieldUnclear");
    case EndReason::noTarget:
        return QStringLiteral("noTarget");
    case EndReason::targetUnclear:
        return QStringLiteral("targetUnclear");
    case EndReason::notFetched:
        return QStringLiteral("notFetched");
    }
    return {};
}

std::shared_ptr<DirectDictationCoordinator> DirectDictationCoordinator::create(FieldTextAccessor* fields,
                                                                               std::shared_ptr<KeySynth> keys,
                                                                               const PeerMaker& peers,
                                                                               Setup setup) {
    std::shared_ptr<DirectDictationCoordinator> coordinator(
        new DirectDictationCoordinator(fields, std::move(keys), std::move(setup)));
    Peers made = peers.make(coordinator);
    Q_ASSERT(made.commands && made.inserts && made.webField && made.paste && made.learning && made.guards &&
             made.lateRescue);
    coordinator->commands_ = std::move(made.commands);
    coordinator->inserts_ = std::move(made.inserts);
    coordinator->webField_ = std::move(made.webField);
    coordinator->paste_ = std::move(made.paste);
    coordinator->learning_ = std::move(made.learning);
    coordinator->guards_ = std::move(made.guards);
    coordinator->lateRescue_ = std::move(made.lateRescue);
    return coordinator;
}

DirectDictationCoordinator::DirectDictationCoordinator(FieldTextAccessor* fields,
                                                       std::shared_ptr<KeySynth> keys, Setup setup)
    : fields_(fields), keys_(std::move(keys)), targetBinding(std::move(setup.targetBinding)),
      targetPasteElement(targetBinding ? targetBinding->pasteElement : std::nullopt),
      sessionMainLanguage(std::move(setup.sessionMainLanguage)), telemetryID(std::move(setup.telemetryID)),
      webSingleLine(setup.webSingleLine), webContext(std::move(setup.webContext)),
      startOutputField(std::move(setup.startOutputField)), pasteStartedAt(Scheduler::current().uptime()) {}

DirectDictationCoordinator::~DirectDictationCoordinator() = default;

void DirectDictationCoordinator::endWebDelivery() {
    if (!std::exchange(webDeliveryEnded_, true))
        webField().deliveryEnded();
}

void DirectDictationCoordinator::schedule(double seconds,
                                          std::function<void(DirectDictationCoordinator&)> job) {
    // Scheduled continuations keep the coordinator alive until they have run; each checks its own
    // attempt or generation number before it acts.
    auto self = shared_from_this();
    const auto delay = std::chrono::round<Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    Scheduler::current().after(MainQueue::instance(), delay, [self, job = std::move(job)] { job(*self); });
}

void DirectDictationCoordinator::post(std::function<void(DirectDictationCoordinator&)> job) {
    auto self = shared_from_this();
    MainQueue::instance().post([self, job = std::move(job)] { job(*self); });
}

// ---- queue ----

void DirectDictationCoordinator::drain() {
    if (draining)
        return;
    draining = true;
    while (!deliveryCancelled) {
        if (webPending || pasteOutstanding || acceptancePending || waitingForPredecessor || commandRunning ||
            steps.empty())
            break;
        if (!isWeb() && pasteAttempt > 0 && !paste().settled()) {
            const Step& head = steps.front();
            const bool mayRun = std::holds_alternative<EndSpaceStep>(head) ||
                                (std::holds_alternative<FinishStep>(head) && !held);
            if (!mayRun) {
                armSettlePoll();
                break;
            }
        }
        if (settleWaitStartedAt) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                Scheduler::current().uptime() - *settleWaitStartedAt)
                                .count();
            ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("live_settle_wait"),
                                 {{QStringLiteral("ms"), QString::number(ms)}});
            settleWaitStartedAt.reset();
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        if (auto* s = std::get_if<SegmentStep>(&step)) {
            runSegmentStep(std::move(*s));
        } else if (auto* b = std::get_if<EpochBlockStep>(&step)) {
            if (assistantCollecting)
                continue;
            if (endReason == EndReason::normal)
                deliverBlock(b->text, b->segIdx, b->allowRich);
            else
                collect(b->text, b->allowRich && InlineMarkupConverter::containsMarkup(b->text));
        } else if (auto* t = std::get_if<SalvageTailStep>(&step)) {
            if (assistantCollecting)
                continue;
            if (endReason != EndReason::normal) {
                collect(t->text, false);
                continue;
            }
            firstSegmentPending = false;
            if (held) {
                const HeldCommand command = *held;
                held.reset();
                steps.push_front(std::move(step));
                deliverBlock(command.text, command.segIdx, false);
            } else {
                deliverBlock(t->text, std::nullopt, false);
            }
        } else if (auto* r = std::get_if<RunStep>(&step)) {
            runBlockRun(std::move(r->run));
        } else if (auto* d = std::get_if<DecisionStep>(&step)) {
            runDecisionStep(d->decision);
        } else if (auto* f = std::get_if<FinishStep>(&step)) {
            runFinishStep(f->appendSpace);
        } else if (auto* e = std::get_if<EndSpaceStep>(&step)) {
            runEndSpaceStep(e->appendSpace);
        }
    }
    draining = false;
    checkCompletion();
}

void DirectDictationCoordinator::armSettlePoll() {
    if (!settleWaitStartedAt)
        settleWaitStartedAt = Scheduler::current().uptime();
    if (settlePollArmed)
        return;
    settlePollArmed = true;
    schedule(kSettlePoll, [](DirectDictationCoordinator& c) {
        c.settlePollArmed = false;
        c.drain();
    });
}

bool DirectDictationCoordinator::isIdle() const {
    return !webPending && !pasteOutstanding && !acceptancePending && !waitingForPredecessor &&
           !commandRunning && steps.empty() && startFieldPhase != StartFieldPhase::restoring &&
           startFieldPhase != StartFieldPhase::confirming;
}

bool DirectDictationCoordinator::isBusy() const {
    if (deliveryCompleted)
        return false;
    // A web write in flight keeps even a cancelled delivery busy: the page may still change.
    if (webPending)
        return true;
    if (deliveryCancelled)
        return false;
    if (pasteOutstanding || acceptancePending || waitingForPredecessor || !steps.empty())
        return true;
    return startFieldPhase == StartFieldPhase::restoring || startFieldPhase == StartFieldPhase::confirming;
}

bool DirectDictationCoordinator::takesDictionaryCommand() const {
    return !finished && endReason == EndReason::normal && !assistantCollecting;
}

bool DirectDictationCoordinator::acceptsCommandNow() const {
    return takesDictionaryCommand() && !webPending && !pasteOutstanding && !acceptancePending &&
           !waitingForPredecessor && steps.empty() && startFieldPhase != StartFieldPhase::restoring &&
           startFieldPhase != StartFieldPhase::confirming && !deliveryCancelled;
}

// ---- blockers ----

std::optional<DirectDictationCoordinator::EndReason> DirectDictationCoordinator::currentBlocker() {
    if (isWeb()) {
        if (deliveryCancelled)
            return EndReason::focusLost;
        if (endReason != EndReason::normal)
            return endReason;
        return std::nullopt;
    }
    if (!targetBinding || !fields_)
        return EndReason::targetUnclear;
    FieldTextAccessor* fx = fields_;
    const RunningApplication app = targetBinding->app;
    using namespace std::chrono_literals;
    auto secure = [fx] {
        auto answer = fx->snapshotRead<bool>(150ms, [fx] { return fx->isSecureFieldFocused(); });
        return answer.value_or(false);
    };
    // Outer nothing: no answer in time; inner nothing: no focused element.
    auto editable = [fx] {
        auto answer =
            fx->snapshotRead<std::optional<bool>>(150ms, [fx] { return focusedFieldIsEditable(*fx); });
        return answer ? *answer : std::nullopt;
    };
    if (guards().anchored()) {
        auto away = isAppAwayFromFront(*fx, app);
        if (!away || *away)
            return EndReason::focusLost;
        if (secure())
            return guards().anchorHolds() ? EndReason::secureInput : EndReason::focusLost;
        const auto writable = editable();
        if (!guards().anchorHolds())
            return EndReason::focusLost;
        if (!writable)
            return EndReason::targetUnclear;
        if (!*writable)
            return EndReason::noTarget;
        away = isAppAwayFromFront(*fx, app);
        if (!away || *away)
            return EndReason::focusLost;
        return std::nullopt;
    }
    if (secure())
        return EndReason::secureInput;
    auto away = isAppAwayFromFront(*fx, app);
    if (!away)
        return EndReason::targetUnclear;
    if (*away)
        return EndReason::focusLost;
    const auto writable = editable();
    if (!writable)
        return EndReason::targetUnclear;
    if (!*writable)
        return EndReason::noTarget;
    if (guards().watchesPage()) {
        const auto same = guards().samePage();
        if (same && !*same) {
            pageChanged = true;
            return EndReason::focusLost;
        }
    }
    away = isAppAwayFromFront(*fx, app);
    if (!away)
        return EndReason::targetUnclear;
    if (*away)
        return EndReason::focusLost;
    return std::nullopt;
}

bool DirectDictationCoordinator::startFieldGateClosed() const {
    if (isWeb() || startFieldPhase != StartFieldPhase::delivering)
        return false;
    return !startFieldReturn || !startFieldReturn->gate();
}

std::optional<DirectDictationCoordinator::EndReason> DirectDictationCoordinator::currentBlockerGated() {
    if (startFieldGateClosed())
        return EndReason::focusLost;
    return currentBlocker();
}

// ---- completion ----

void DirectDictationCoordinator::checkCompletion() {
    if (!finished || finishing || deliveryCancelled || deliveryCompleted || !isIdle())
        return;
    settleWebResult();
    if (!recoveryReported && shouldRestoreStartField()) {
        restoreStartField();
        return;
    }
    if (startFieldPhase == StartFieldPhase::delivering && endReason == EndReason::normal &&
        !recoveryReported) {
        confirmStartField();
        return;
    }
    if (endReason != EndReason::normal && !recoveryReported) {
        const bool someUnconfirmed = anyUnconfirmed();
        const QString text = recoverableText();
        recoveryReported = true;
        sentBlocks.clear();
        setCollected({});
        if (!text.isEmpty())
            lateRescue().handBack(text, someUnconfirmed);
    }
    markCompleted(DeliveryOutcome::completed);
    endWebDelivery();
    if (auto done = std::exchange(completion_, nullptr))
        done(deliverySummary());
}

void DirectDictationCoordinator::whenComplete(std::function<void(const LiveDeliverySummary&)> done) {
    if (deliveryCompleted) {
        if (done)
            done(deliverySummary());
        return;
    }
    completion_ = std::move(done);
}

void DirectDictationCoordinator::markCompleted(DeliveryOutcome how) {
    deliveryCompleted = true;
    outcome = how;
}

LiveDeliverySummary DirectDictationCoordinator::deliverySummary() const {
    LiveDeliverySummary summary;
    summary.outcome = outcome;
    summary.endReason = endReason;
    if (targetBinding)
        summary.targetApp = targetBinding->app;
    summary.explicitTarget = explicitTarget;
    summary.webResult = webResult;
    summary.deliveryAbandoned = deliveryAbandoned;
    summary.startFieldResult = startFieldResult;
    summary.detail = liveOutcome();
    summary.diagS4 = diagS4;
    return summary;
}

void DirectDictationCoordinator::setCollected(const QString& text) {
    collected = text;
    if (text.isEmpty())
        collectedHasRich = false;
}

bool DirectDictationCoordinator::anyUnconfirmed() const {
    return std::any_of(sentBlocks.begin(), sentBlocks.end(), [](const SentBlock& b) { return !b.confirmed; });
}

QStringList DirectDictationCoordinator::pendingStepTexts() const {
    QStringList texts;
    for (const Step& step : steps) {
        if (const auto* s = std::get_if<SegmentStep>(&step))
            texts << s->text;
        else if (const auto* b = std::get_if<EpochBlockStep>(&step))
            texts << (isWeb() && b->allowRich ? InlineMarkupConverter::plainText(b->text) : b->text);
        else if (const auto* t = std::get_if<SalvageTailStep>(&step))
            texts << t->text;
    }
    return texts;
}

QString DirectDictationCoordinator::recoverableText() const {
    QStringList parts;
    if (!isWeb()) {
        for (const SentBlock& b : sentBlocks)
            if (!b.confirmed)
                parts << b.text;
        parts << pendingStepTexts();
        parts << collected;
        return joinTexts(parts);
    }
    QString unsent;
    for (const SentBlock& b : sentBlocks)
        if (!b.confirmed)
            unsent += b.text;
    if (webPending)
        unsent += webPending->undeliveredText();
    unsent += webUnsentTail;
    parts << unsent << collected << pendingStepTexts();
    return joinTexts(parts);
}

void DirectDictationCoordinator::settleWebResult() {
    if (!isWeb() || webPending)
        return;
    WebResult result = endReason == EndReason::normal ? WebResult::delivered : WebResult::failed;
    if (deliveryCancelled && recoverableText().isEmpty())
        result = recoveryReported ? WebResult::failed : WebResult::delivered;
    if (webUnclearSeen)
        result = WebResult::unconfirmed;
    webResult = result;
}

DirectDictationCoordinator::Summary
DirectDictationCoordinator::makeSummary(std::optional<EditCommandRequest> heldCommand) {
    Summary summary;
    const bool someUnconfirmed = anyUnconfirmed();
    bool filled = false;
    if (heldCommand) {
        settleWebResult();
        if (isWeb() && webPending)
            filled = true;
    } else {
        const bool restorable = shouldRestoreStartField();
        settleWebResult();
        if (!isWeb() && restorable) {
            summary.startFieldPending = true;
            filled = true;
        } else if (isWeb() && webPending) {
            filled = true;
        }
    }
    if (!filled) {
        if (endReason != EndReason::normal) {
            summary.collected = recoverableText();
            recoveryReported = true;
            setCollected({});
            webUnsentTail.clear();
            sentBlocks.clear();
        } else {
            summary.collected = collected;
        }
    }
    summary.heldCommand = std::move(heldCommand);
    summary.typedAnything = typedAnythingEver;
    summary.endReason = endReason;
    summary.executedInlineCommand = executedInlineCommand;
    summary.hasUnconfirmedDelivery = someUnconfirmed;
    return summary;
}

void DirectDictationCoordinator::completeQueuedDecisions(DecisionOutcome outcome) {
    std::deque<Step> queued = std::exchange(steps, {});
    for (Step& step : queued)
        if (auto* d = std::get_if<DecisionStep>(&step))
            completeDecision(d->decision, outcome);
}

void DirectDictationCoordinator::cancel(bool offerRecovery) {
    if (deliveryCancelled)
        return;
    if (isWeb()) {
        if (recoveryReported) {
            webCancelOffersRecovery = offerRecovery;
            deliveryAbandoned = false;
        } else if (!pendingStepTexts().isEmpty() || !collected.isEmpty() || !webUnsentTail.isEmpty() ||
                   anyUnconfirmed()) {
            webCancelOffersRecovery = offerRecovery;
            deliveryAbandoned = !offerRecovery;
            endReason = EndReason::focusLost;
            deliveryInterrupted = true;
        } else if (webPending) {
            const bool optional = webPending->optional;
            webCancelOffersRecovery = offerRecovery;
            deliveryAbandoned = !(offerRecovery || optional);
            if (!optional) {
                endReason = EndReason::focusLost;
                deliveryInterrupted = true;
            }
        } else {
            webCancelOffersRecovery = offerRecovery;
            deliveryAbandoned = false;
        }
        deliveryCancelled = true;
        finished = true;
        if (!webPending)
            finishCancelledWeb();
        return;
    }
    if (offerRecovery)
        sweepReadbacks();
    const bool onlyEndSpaceLeft = pasteOutstanding && outstandingIsEndSpace && steps.empty() &&
                                  collected.isEmpty() && startFieldPhase != StartFieldPhase::delivering;
    const bool liveWorkLeft = !recoveryReported && !deliveryCompleted && !isIdle() && !onlyEndSpaceLeft;
    const QString rescue = offerRecovery && liveWorkLeft ? recoverableText() : QString();
    const bool someUnconfirmed = anyUnconfirmed();
    auto done = std::exchange(completion_, nullptr);
    if (!rescue.isEmpty()) {
        endReason = EndReason::focusLost;
        deliveryInterrupted = true;
    } else if (!offerRecovery && liveWorkLeft && endReason == EndReason::normal) {
        deliveryAbandoned = true;
    }
    deliveryCancelled = true;
    finished = true;
    if (startFieldPhase == StartFieldPhase::restoring || startFieldPhase == StartFieldPhase::confirming) {
        startFieldCancelled = true;
        if (startFieldReturn)
            startFieldReturn->cancel();
    }
    startFieldPhase = StartFieldPhase::done;
    pasteOutstanding = false;
    ++pasteAttempt;
    outstandingProbe.reset();
    acceptancePending = false;
    ++acceptanceGeneration;
    waitingForPredecessor = false;
    ++waitGeneration;
    completeQueuedDecisions(DecisionOutcome::notCommand);
    setCollected({});
    sentBlocks.clear();
    markCompleted(DeliveryOutcome::cancelled);
    tasks_.cancel();
    if (!rescue.isEmpty())
        lateRescue().handBack(rescue, someUnconfirmed);
    if (done)
        done(deliverySummary());
}

void DirectDictationCoordinator::finishCancelledWeb() {
    if (!deliveryCancelled || webPending || deliveryCompleted)
        return;
    settleWebResult();
    const QString rescue = webCancelOffersRecovery && !recoveryReported ? recoverableText() : QString();
    const bool someUnconfirmed = anyUnconfirmed();
    recoveryReported = true;
    completeQueuedDecisions(DecisionOutcome::notCommand);
    sentBlocks.clear();
    setCollected({});
    webUnsentTail.clear();
    held.reset();
    markCompleted(DeliveryOutcome::cancelled);
    endWebDelivery();
    auto done = std::exchange(completion_, nullptr);
    if (!rescue.isEmpty())
        lateRescue().handBack(rescue, someUnconfirmed);
    if (done)
        done(deliverySummary());
}

TelemetryEvent::DeliveryDetail DirectDictationCoordinator::liveOutcome() const {
    using Card = TelemetryEvent::CardCause;
    TelemetryEvent::DeliveryDetail detail;
    detail.proof = weakestProof;
    if (startFieldResult) {
        switch (*startFieldResult) {
        case StartFieldResult::delivered:
            break;
        case StartFieldResult::unconfirmed:
            if (!startFieldEvidence || (!startFieldEvidence->prefix && !startFieldEvidence->rest))
                detail.card = Card::unconfirmedAll;
            else if (startFieldEvidence->prefix)
                detail.card = Card::unconfirmedRest;
            else
                detail.card = Card::unconfirmedPrefix;
            break;
        case StartFieldResult::failed: {
            std::optional<StartFieldCheck> check;
            if (startFieldReturn && !startFieldCancelled)
                check = startFieldReturn->check();
            if (check && *check != StartFieldCheck::ok) {
                detail.card = Card::returnFailed;
                detail.check = TelemetryEvent::ReturnCheck(int(*check));
            } else {
                detail.card = Card::returnCancelled;
            }
            break;
        }
        }
        return detail;
    }
    switch (endReason) {
    case EndReason::focusLost:
        if (deliveryInterrupted)
            detail.card = Card::interrupted;
        else if (pageChanged)
            detail.card = Card::pageChanged;
        else if (startFieldReturn)
            detail.card = Card::appChanged;
        else
            detail.card = Card::appChangedUnbound;
        break;
    case EndReason::secureInput:
        detail.card = Card::secure;
        break;
    case EndReason::fieldUnclear:
        detail.card = Card::fieldUnclear;
        break;
    case EndReason::noTarget:
        detail.card = Card::noTarget;
        break;
    case EndReason::targetUnclear:
        detail.card = Card::targetUnclear;
        break;
    case EndReason::notFetched:
        detail.card = notAcceptedSeen ? Card::notAccepted : Card::notFetched;
        break;
    case EndReason::normal:
        break;
    }
    return detail;
}

void DirectDictationCoordinator::observeFieldDrift() {
    if (fieldDriftReported || fieldDriftObserving || !targetBinding || !fields_)
        return;
    fieldDriftObserving = true;
    if (!outputEnvelope)
        outputEnvelope = TelemetryEnvelope::current();
    tasks_.start(driftTask(weak_from_this(), fields_, *targetBinding, telemetryID));
}

Task<void> DirectDictationCoordinator::driftTask(std::weak_ptr<DirectDictationCoordinator> weak,
                                                 FieldTextAccessor* fields, InsertionTarget target,
                                                 std::optional<QString> dictationID) {
    const bool drift = co_await checkInsertionTargetWithTimeout(
        *fields, std::move(target), InsertionTarget::Path::live, std::move(dictationID));
    auto self = weak.lock();
    if (!self)
        co_return;
    self->fieldDriftObserving = false;
    if (drift)
        self->fieldDriftReported = true;
}

void DirectDictationCoordinator::lowerProof(Proof proof) {
    if (!weakestProof || int(proof) < int(*weakestProof))
        weakestProof = proof;
}

void DirectDictationCoordinator::handLearning(const std::optional<QString>& text) {
    if (text && learning().enabled())
        learning().learn(*text);
}

// ---- string rules ----

QStringList DirectDictationCoordinator::splitLines(const QString& text) {
    if (text.isEmpty())
        return {text};
    QStringList parts;
    QString run;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool lineBreak = (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (!lineBreak) {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            parts << std::exchange(run, {});
        parts << QString(c);
    }
    if (!run.isEmpty())
        parts << run;
    return parts;
}

qsizetype DirectDictationCoordinator::markupPrefixEnd(const QString& text) {
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('*'))
            ++i;
        else if (QStringView(text).mid(i).startsWith(QLatin1String("<u>")))
            i += 3;
        else
            break;
    }
    return i;
}

} // namespace zv
