// What the session reports while a dictation records: final segments, speech progress, command
// probes, the epoch manifest, commit and fallback barrier of each live segment, the live
// microphone and the closed capture. Each report goes to an agent capture, the answer panel's
// question, or the live coordinator; spoken text-module and edit commands become barriers that
// hold live text until they are decided. Also the end of a live delivery: its report and what
// follows it.

#include "controller/DictationController.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"
#include "stream/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"

#include <QCoreApplication>

namespace zv {

namespace detail_DictationControllerLiveCallbacks {

constexpr auto kEndToneDelay = std::chrono::milliseconds(300);

QString tr(const char* text) {
    return QCoreApplication::translate("DictationController", text);
}

// The live coordinator would run a command right now: nothing queued or outstanding ahead of it.
bool acceptsCommandNow(const DirectDictationCoordinator& c) {
    using Phase = live::StartFieldPhase;
    return !c.finished && !c.webPending && !c.pasteOutstanding && !c.acceptancePending &&
           !c.waitingForPredecessor && c.steps.empty() && c.startFieldPhase != Phase::restoring &&
           c.startFieldPhase != Phase::confirming && c.endReason == live::EndReason::normal &&
           !c.assistantCollecting && !c.deliveryCancelled;
}

} // namespace detail_DictationControllerLiveCallbacks

void DictationController::installLiveCallbacks(DictationSession& s) {
    QPointer<DictationController> self(this);
    s.onFinalSegment = [self](const QString& text, std::optional<qint64> segIdx, bool literal) {
        if (self)
            self->handleFinalSegment(text, segIdx, literal);
    };
    s.onSpeechProgress = [self] {
        if (self)
            self->handleSpeechProgress();
    };
    s.onCommandProbe = [self](const QString& l1, const QString& raw, qint64,
                              std::function<void(bool)> completion) -> std::function<void()> {
        if (!self) {
            if (completion)
                completion(false);
            return {};
        }
        // The decision does not depend on the command's sequence number; the barrier queue keeps it.
        return self->decideCommandProbe(l1, raw, std::move(completion));
    };
    s.onEpochManifest = [self](const QString& l1, const QString& raw, qint64 cmdSeq) {
        return self && self->queueManifestBarrier(l1, raw, cmdSeq);
    };
    s.onEpochCommit = [self](const QString& text, std::optional<qint64> segIdx, bool flag) {
        return self ? self->commitEpochSegment(text, segIdx, flag) : EpochTakeover::Failed;
    };
    s.onEpochFallbackBarrier = [self](qint64 cmdSeq, const QString& l1, const QString& raw) {
        return self && self->handleFallbackBarrier(cmdSeq, l1, raw);
    };
    // The start arms one ready tone; only the first live report of the dictation spends it.
    s.onMicLive = [self] {
        if (self)
            self->playReadyTone();
    };
    s.onCaptureClosed = [self] {
        if (self)
            self->handleCaptureClosed();
    };
}

void DictationController::handleFinalSegment(const QString& text, std::optional<qint64> segIdx,
                                             bool literal) {
    if (current_.agentCapture) {
        if (agentCaptureOnText)
            agentCaptureOnText(DictationMarkers::replace(text));
        return;
    }
    if (current_.outputMode == DictationOutputMode::panelLive) {
        if (!text.isEmpty())
            current_.panelLiveDelivered = true;
        seams().assistant->appendToQuestion(text);
        return;
    }
    QString delivered = text;
    bool asLiteral = literal;
    if (!literal) {
        const auto s = links().session.lock();
        const std::optional<QString> before = s ? s->deliveringSegmentText() : std::nullopt;
        if (const auto command = matchTextModuleCommand(text, before)) {
            if (const auto* l = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
                delivered = l->text;
                asLiteral = true;
            } else {
                handleTextModuleCommand(*command, std::nullopt, std::nullopt, {});
                return;
            }
        }
    }
    if (directCoordinator && !directCoordinator->finished)
        directCoordinator->submitStreamSegment(delivered, segIdx, asLiteral);
}

void DictationController::handleSpeechProgress() {
    if (current_.agentCapture && agentCaptureOnActivity)
        agentCaptureOnActivity();
}

std::optional<TextModuleCommand>
DictationController::matchTextModuleCommand(const std::optional<QString>& text,
                                            const std::optional<QString>& before) {
    if (!text || !seams().textModules->usable())
        return std::nullopt;
    return seams().textModules->match(*text, before, current_.run.editLangMain);
}

void DictationController::handleTextModuleCommand(const TextModuleCommand& command,
                                                  std::optional<TextModuleStarter::Request> request,
                                                  std::optional<UserInputSnapshot> baseline,
                                                  std::function<bool()> stillValid) {
    using detail_DictationControllerLiveCallbacks::tr;
    namespace C = TextModuleCommandCase;
    const auto notice = [this](const QString& title, const std::optional<QString>& detail) {
        postCommandRefusalNotice(title, detail);
    };
    if (const auto* missing = std::get_if<C::NotFound>(&command)) {
        if (missing->query.isEmpty())
            notice(tr("Welcher Textbaustein?"), tr("Nennen Sie den Namen direkt danach."));
        else
            // One translatable title with the spoken name as a placeholder, kept as plain text.
            notice(tr("Textbaustein „%1“ nicht gefunden").arg(missing->query), std::nullopt);
        return;
    }
    if (std::holds_alternative<C::Ambiguous>(command))
        return notice(tr("Textbaustein nicht eindeutig"), tr("Mehrere Bausteine passen zu diesem Namen."));
    if (std::holds_alternative<C::Unsure>(command))
        return notice(tr("Textbaustein nicht erkannt"), tr("Sagen Sie den Namen noch einmal."));
    const auto* hit = std::get_if<C::Hit>(&command);
    if (!hit)
        return; // a literal is text, handled where it arrived
    if (!request) {
        TextModuleStarter::Request r;
        r.module = hit->module;
        r.target = current_.textModuleTarget;
        r.inputBaseline =
            baseline ? *baseline : seams().frontApp->inputSnapshot().value_or(UserInputSnapshot{});
        const auto s = links().session.lock();
        r.dictationID = s ? s->currentDictationID() : std::nullopt;
        r.stillValid =
            stillValid ? std::move(stillValid) : makeTextModuleGate(current_.textModuleAnchorGuard);
        request = std::move(r);
    }
    if (current_.outputMode == DictationOutputMode::direct)
        stopRecordingSessionOnMain()();
    if (const auto starter = links().textModuleStarter.lock())
        starter->start(std::move(*request));
}

bool DictationController::queueManifestBarrier(const QString& l1, const QString& raw, qint64 cmdSeq) {
    std::optional<TextModuleCommand> command = matchTextModuleCommand(l1, raw);
    if (!command && !isLiveEditCommand(l1, raw))
        return false;
    EpochBarrier barrier;
    barrier.cmdSeq = cmdSeq;
    barrier.l1 = l1;
    barrier.raw = raw;
    barrier.baseline = seams().frontApp->inputSnapshot().value_or(UserInputSnapshot{});
    barrier.textModule = std::move(command);
    barrier.stillValid = makeTextModuleGate(current_.textModuleAnchorGuard);
    epochBarrierQueue.push_back(std::move(barrier));
    // Decided after the session has sent the "barrier" answer this handler leads to.
    epochDecisionHop()();
    return true;
}

EpochTakeover DictationController::commitEpochSegment(const QString& text, std::optional<qint64> segIdx,
                                                      bool flag) {
    if (current_.outputMode == DictationOutputMode::direct) {
        if (!directCoordinator)
            return EpochTakeover::Failed;
        const EpochTakeover taken = directCoordinator->submitSegment(text, segIdx, !flag);
        epochDecisionHop()();
        return taken;
    }
    if (current_.outputMode == DictationOutputMode::panelLive) {
        QString replaced = DictationMarkers::replace(text);
        if (!replaced.isEmpty())
            current_.panelLiveDelivered = true;
        if (!flag && (replaced.contains(u'*') || replaced.contains(QLatin1String("<u>"))))
            replaced = InlineMarkupConverter::plainText(replaced);
        seams().assistant->appendToQuestion(replaced);
        return EpochTakeover::Inserted;
    }
    return EpochTakeover::Failed;
}

bool DictationController::handleFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) {
    using detail_DictationControllerLiveCallbacks::acceptsCommandNow;
    std::optional<EpochBarrier> found;
    for (auto it = epochBarrierQueue.begin(); it != epochBarrierQueue.end();) {
        if (it->cmdSeq != cmdSeq) {
            ++it;
            continue;
        }
        if (!found)
            found = std::move(*it);
        it = epochBarrierQueue.erase(it);
    }
    if (!found && epochTextModuleSeqs.contains(cmdSeq))
        return true;
    const auto s = links().session.lock();
    if (found && found->textModule) {
        epochTextModuleSeqs.insert(cmdSeq);
        if (s) {
            s->markFirstResultSeen();
            s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        }
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*found->textModule)) {
            if (directCoordinator)
                directCoordinator->submitSegment(literal->text, std::nullopt, false);
        } else {
            handleTextModuleCommand(*found->textModule, std::nullopt, found->baseline, found->stillValid);
        }
        return true;
    }
    if (const auto token = epochDecisionTokens.find(cmdSeq); token != epochDecisionTokens.end()) {
        const std::int64_t value = token->second;
        epochDecisionTokens.erase(token);
        if (directCoordinator)
            directCoordinator->resolveDecision(value);
        return false;
    }
    if (!current_.run.commandsActive || !directCoordinator || !acceptsCommandNow(*directCoordinator))
        return false;
    const std::optional<EditCommandRequest> request = resolveEditCommand(l1, raw, true);
    if (!request)
        return false;
    if (request->action != EditCommandAction::addToDictionary) {
        if (s) {
            s->markFirstResultSeen();
            s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
        }
        return directCoordinator->executeCommandNow(*request);
    }
    if (directCoordinator->finished || directCoordinator->endReason != live::EndReason::normal ||
        directCoordinator->assistantCollecting)
        return false;
    if (s) {
        s->markFirstResultSeen();
        s->setEpochSegmentState(cmdSeq, LiveEpochLedger::SegmentState::Executing);
    }
    pendingEpochDictionaryPanel = true;
    return true;
}

void DictationController::handleCaptureClosed() {
    using namespace detail_DictationControllerLiveCallbacks;
    if (!links().settings)
        return;
    if (seams().audio->outputMutedForDictation() && !resumeOtherAudioWork)
        scheduleOtherAudioResume();
    if (!links().settings->dictationStartSound() || (current_.agentCapture && agentCaptureHoerrunde))
        return;
    if (endSoundWork)
        endSoundWork->cancel();
    endSoundWork = Scheduler::current().after(MainQueue::instance(), kEndToneDelay,
                                              weakTimer(this, &DictationController::playEndTone));
}

void DictationController::playEndTone() {
    endSoundWork.reset();
    if (seams().audio->outputMutedForDictation()) {
        cancelOtherAudioResume();
        seams().audio->resumeOtherAudio();
    }
    if (std::exchange(endToneReplacedByNotice, false)) {
        seams().audio->playRefusalSoundFromStart();
        return;
    }
    seams().audio->playEndTone();
}

void DictationController::cancelOtherAudioResume() {
    if (resumeOtherAudioWork)
        resumeOtherAudioWork->cancel();
    resumeOtherAudioWork.reset();
}

} // namespace zv
