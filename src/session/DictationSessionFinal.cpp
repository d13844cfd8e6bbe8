#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "stream/StreamingClient.h"
#include "text/STTMarkStripper.h"

namespace zv {

namespace detail_DictationSessionFinal {

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace detail_DictationSessionFinal

QString DictationSession::cleanEngineText(const QString& text) const {
    return STTMarkStripper::cleanRecognised(text, autoPunctuationStripWords_, keepEngineMarks_);
}

QString DictationSession::currentSalvageText() const {
    const QString tail = cleanEngineText(rawSegment_ + partial_);
    if (epochModeActive_ && !epochDead_ && epochLedger_) {
        QStringList pieces;
        if (epochHeldTail_ && !epochHeldTail_->isEmpty())
            pieces << *epochHeldTail_;
        for (const auto& step : epochLedger_->fallbackPlan()) {
            if (const auto* text = std::get_if<LiveEpochLedger::TextStep>(&step))
                pieces << text->texts;
            else
                pieces << std::get<LiveEpochLedger::BarrierStep>(step).l1;
        }
        const QString joined = LiveEpochLedger::joinTexts(pieces);
        const bool tailStartsBlank = !tail.isEmpty() && (tail[0] == u' ' || tail[0] == u'\t');
        const QString sep =
            !joined.isEmpty() && !tail.isEmpty() && !tailStartsBlank ? QStringLiteral(" ") : QString();
        return detail_DictationSessionFinal::trimBlanks(joined + sep + tail);
    }
    return detail_DictationSessionFinal::trimBlanks((directMode_ ? QString() : committed_) + tail);
}

void DictationSession::serverFinished() {
    if (phase_ == Phase::recording || phase_ == Phase::finalizing)
        notices().serverFinished();
    acceptFinalText();
}

void DictationSession::acceptFinalText() {
    interruptProbeHolds();
    if (epochModeActive_)
        epochEndFlush();
    if (phase_ != Phase::recording && phase_ != Phase::finalizing)
        return;
    const bool wasRecording = phase_ == Phase::recording;
    cancelTail();
    raiseStage(Stage::firstResult, Stage::finalize);
    disarmFinalizeWatch();
    cancelConnectTimers();
    if (engine_) {
        engine_->setEmitGate(false);
        engine_->stop();
    }
    if (!stopRequestedAt_ && !captureEndedAt_) {
        captureEndedAt_ = now();
        captureEndedUptime_ = uptime();
    }
    if (auto rec = recorder()) {
        rec->close();
        lastAudioTempURL_ = rec->tempURL();
    } else {
        lastAudioTempURL_.reset();
    }
    closeRawDump();
    if (wasRecording)
        liveText().captureClosed();

    QString tail;
    if (translationActive_)
        tail = targetSalvageAccum_.mid(std::min(salvageSuppressedTargetCount_, targetSalvageAccum_.size()));
    else
        tail = rawSegment_.mid(std::min(salvageSuppressedRawCount_, rawSegment_.size())) + partial_;
    tail = cleanEngineText(tail);
    lastSalvageTail_ = endedAbnormally_ ? tail : QString();
    const QString finalText = detail_DictationSessionFinal::trimBlanks(committed_ + tail);
    publishResult(finalText);
    finalTextAcceptedAt_ = now();
    if (keyupCommittedSnapshot_) {
        keyupTextUnchanged_ =
            finalText.toUtf8() == detail_DictationSessionFinal::trimBlanks(*keyupCommittedSnapshot_).toUtf8();
        keyupCommittedSnapshot_.reset();
    }
    levelMeter_.freeze();
    client_->close();

    // What becomes of the text (its clean-up, the assistant's answer) is the results' to decide.
    if (finalText.isEmpty())
        reportEmptyResult();
    Q_EMIT finished(makeResult(DictationResult::Kind::text, finalText));
    changePhase(Phase::idle);
}

DictationResult DictationSession::makeResult(DictationResult::Kind kind, const QString& text) const {
    DictationResult r;
    r.kind = kind;
    r.text = text;
    r.dictationID = currentDictationID_;
    r.rescued = resultIsRescued_;
    r.rescue = completedRescueResult_;
    r.partial = resultIsPartial_;
    r.signal = captureSignal();
    r.speechLevelDb = speechLevelDb();
    r.captureFailure = captureFailure_;
    r.endedAbnormally = endedAbnormally_;
    r.timings = captureTimings();
    r.quietCaptureFailures = aufnahmeFehlerLeise_;
    r.noticeMessage = noticeMessage_;
    r.audioFile = lastAudioTempURL_;
    // Only a measured dictation whose capture heard something backs a recovery offer.
    r.recording =
        DictationRecording(recording_, endedAbnormally_ || captureFailure_.has_value(),
                           isMeasuredDictation_ && captureStartRequested_ && engine_ &&
                               engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData);
    r.rawText = rawFinalText();
    if (epochAssistantSuffixStart_)
        r.assistantSuffix = committed_.mid(std::min(*epochAssistantSuffixStart_, committed_.size()));
    r.salvageTail = lastSalvageTail_;
    r.sourceDictationId = sourceDictationId_;
    if (diagActive_)
        r.diagClientRef = diagClientRef_;
    r.multilingualDetected = lastMultilingualDetected_;
    r.liveEndAnchors = makeLiveEndAnchors();
    if (epochModeActive_)
        r.epochCleanup = DictationResult::EpochCleanup{epochCleanupPieces_, epochCleanupFallbacks_};
    r.ending = ending();
    return r;
}

void DictationSession::reportEmptyResult() {
    if (epochAssistantSuffixStart_) {
        const QString rest = committed_.mid(std::min(*epochAssistantSuffixStart_, committed_.size()));
        if (rest.trimmed().isEmpty()) {
            emitTerminalTelemetry(Outcome::userAbort, std::nullopt, TelemetryEvent::DictationKind::assistant,
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  TelemetryEvent::AbortSource::noQuestion);
            return;
        }
    }
    emitTerminalTelemetry(Outcome::failed, Reason::emptyResult);
}

void DictationSession::epochEndFlush() {
    if (!epochModeActive_ || epochDead_ || !epochLedger_)
        return;
    epochDead_ = true;
    QStringList pieces;
    if (epochHeldTail_ && !epochHeldTail_->isEmpty())
        pieces << *epochHeldTail_;
    epochHeldTail_.reset();
    auto flush = [this, &pieces] {
        if (pieces.isEmpty())
            return;
        const QString joined = detail_DictationSessionFinal::trimBlanks(LiveEpochLedger::joinTexts(pieces));
        pieces.clear();
        if (joined.isEmpty())
            return;
        const bool taken = liveText().epochCommit(joined, std::nullopt, true) != EpochTakeover::Failed;
        if (taken)
            firstResultSeen_ = true;
        ++epochCleanupPieces_;
        ++epochCleanupFallbacks_;
        appendCommitted(joined);
    };
    for (const auto& step : epochLedger_->fallbackPlan()) {
        if (const auto* text = std::get_if<LiveEpochLedger::TextStep>(&step)) {
            pieces << text->texts;
            continue;
        }
        const auto& barrier = std::get<LiveEpochLedger::BarrierStep>(step);
        flush();
        if (liveText().epochFallbackBarrier(barrier.cmdSeq, barrier.l1, barrier.raw)) {
            firstResultSeen_ = true;
        } else {
            epochLedger_->setState(barrier.cmdSeq, LiveEpochLedger::SegmentState::Keep);
            pieces << barrier.l1;
        }
    }
    flush();
}

} // namespace zv
