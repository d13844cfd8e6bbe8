#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "foundation/MainQueue.h"
#include "stream/StreamingClient.h"
#include "text/DictationMarkers.h"
#include <QCoreApplication>

namespace zv {

namespace detail_DictationSessionMessages {

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

bool isMarkerText(const QString& text) {
    const QString t = trimBlanks(text);
    return t == QLatin1String("<fin>") || t == QLatin1String("<end>");
}

qsizetype lettersAndDigits(const QString& text) {
    qsizetype n = 0;
    for (const uint c : text.toUcs4())
        if (QChar::isLetterOrNumber(char32_t(c)))
            ++n;
    return n;
}

bool carriesError(const StreamMessage& m) {
    return m.errorType || m.errorMessage || m.errorCode;
}

bool carriesText(const StreamMessage& m) {
    auto real = [](const std::optional<QString>& t) {
        if (!t)
            return false;
        const QString s = trimBlanks(*t);
        return !s.isEmpty() && !isMarkerText(s);
    };
    if (m.tokens)
        for (const StreamToken& token : *m.tokens)
            if (real(token.text))
                return true;
    return real(m.finalText) || real(m.l1) || real(m.raw);
}

} // namespace detail_DictationSessionMessages

void DictationSession::appendCommitted(const QString& text) {
    committed_ += TextSeamRules::segmentSeparator(committed_, text) + text;
}

void DictationSession::markResponded() {
    if (!streamResponded_) {
        streamResponded_ = true;
        notices().speechResponding();
    }
}

void DictationSession::handleStreamMessage(const StreamMessage& incoming) {
    using namespace detail_DictationSessionMessages;
    if (detachedAt_)
        return;
    if (incoming.isAck()) {
        lastAckAt_ = uptime();
        if (incoming.finalize.value_or(false) && !finalizeAckAt_)
            finalizeAckAt_ = lastAckAt_;
        return;
    }
    if (probeHold_) {
        if (!carriesError(incoming)) {
            heldMessages_.push_back(incoming);
            return;
        }
        interruptProbeHolds();
    }
    if (carriesError(incoming)) {
        handleStreamError(incoming);
        return;
    }
    const bool admitted = captureStartRequested_ && engine_ &&
                          engine_->sessionEvidence().signal == CaptureEvidence::Signal::signal;
    StreamMessage message = admitted ? incoming : incoming.droppingText();
    if (!admitted && !balanceTextDropped_ && carriesText(incoming))
        balanceTextDropped_ = true;
    if (phase_ == Phase::rescuing)
        return;
    if (message.ready.value_or(false)) {
        diagActive_ = message.diag.value_or(false);
        diagClientRef_ = message.clientReferenceId;
        return;
    }
    if (message.epochModeActive.value_or(false)) {
        handleEpochAnnouncement(message);
        return;
    }
    if (message.epochAbort.value_or(false)) {
        if (epochModeActive_)
            abortEpochMode();
        return;
    }
    if (message.commandProbe.value_or(false)) {
        if (message.segIdx)
            handleCommandProbe(message);
        else
            handleEpochProbe(message);
        return;
    }
    handleTextMessage(message);
}

void DictationSession::handleTextMessage(const StreamMessage& message) {
    using namespace detail_DictationSessionMessages;
    if (message.cmdSeq && consumedCmdSeqs_.erase(*message.cmdSeq) > 0) {
        bool fin = false;
        if (message.tokens)
            for (const StreamToken& t : *message.tokens)
                if (t.text && trimBlanks(*t.text) == QLatin1String("<fin>"))
                    fin = true;
        if (fin || message.finished.value_or(false))
            serverFinished();
        return;
    }
    if (message.tokens || message.finalText) {
        raiseStage(Stage::firstAudio, Stage::firstResult);
        markResponded();
    }
    bool finSeen = false;
    if (message.tokens) {
        QString live;
        for (const StreamToken& token : *message.tokens) {
            if (!token.text)
                continue;
            const QString& text = *token.text;
            const QString marker = trimBlanks(text);
            if (marker == QLatin1String("<fin>")) {
                finSeen = true;
                continue;
            }
            if (marker == QLatin1String("<end>"))
                continue;
            const bool isTranslation = token.translationStatus == QLatin1String("translation");
            if (token.isFinal.value_or(false)) {
                if (!isTranslation)
                    speechProgressFinalChars_ += lettersAndDigits(text);
                if (translationActive_) {
                    if (!token.translationStatus) {
                        rawSegment_ += text;
                        rawFinalAccum_ += text;
                        targetSalvageAccum_ += text;
                    } else if (isTranslation) {
                        targetSalvageAccum_ += text;
                    } else if (token.translationStatus == QLatin1String("original")) {
                        rawSegment_ += text;
                        rawFinalAccum_ += text;
                    } else {
                        rawSegment_ += text;
                        rawFinalAccum_ += text;
                        targetSalvageAccum_ += text;
                    }
                } else if (!epochModeActive_) {
                    rawSegment_ += text;
                    rawFinalAccum_ += text;
                }
            } else if (!(translationActive_ && isTranslation)) {
                live += text;
            }
        }
        partial_ = live;
        const qsizetype progress = speechProgressFinalChars_ + lettersAndDigits(partial_);
        if (progress > speechProgressMark_) {
            speechProgressMark_ = progress;
            speechProgressTimes_.push_back(uptimeSeconds());
            liveText().speechProgress();
        }
    }
    if (message.epoch.value_or(false)) {
        handleEpochFrame(message);
        return;
    }
    if (message.finalText) {
        if (message.multilingualDetected.value_or(false))
            lastMultilingualDetected_ = true;
        appendCommitted(*message.finalText);
        std::optional<QString> segmentRaw;
        if (message.cmdSeq && probeRawBySeq_.count(*message.cmdSeq)) {
            segmentRaw = probeRawBySeq_[*message.cmdSeq];
            probeRawBySeq_.erase(*message.cmdSeq);
        } else if (!probeSeen_) {
            segmentRaw = rawSegment_;
        }
        rawSegment_.clear();
        partial_.clear();
        targetSalvageAccum_.clear();
        salvageSuppressedRawCount_ = 0;
        salvageSuppressedTargetCount_ = 0;
        const bool literal = message.cmdSeq && literalCmdSeqs_.erase(*message.cmdSeq) > 0;
        const QString trimmed = trimBlanks(*message.finalText);
        if (directMode_ && !trimmed.isEmpty() && liveText().takesFinalSegments()) {
            firstResultSeen_ = true;
            // The raw text the segment was recognised from; none in an epoch dictation.
            std::optional<QString> raw;
            if (!epochModeActive_ && segmentRaw)
                if (const QString r = segmentRaw->trimmed(); !r.isEmpty())
                    raw = r;
            Q_EMIT segmentFinal(DictationSegment{trimmed, message.segIdx, literal, std::move(raw)});
        }
    }
    const QString live = cleanEngineText(rawSegment_ + partial_);
    QString text = (directMode_ ? QString() : committed_) + live;
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    text = DictationMarkers::replace(text.mid(lead));
    if (text != previewText_)
        setPreviewText(text);
    if (finSeen || message.finished.value_or(false))
        serverFinished();
}

// --- epoch mode ---

void DictationSession::handleEpochAnnouncement(const StreamMessage& message) {
    if (!directMode_ || !epochRequested_ || message.epochProto != 1)
        return;
    if (epochModeActive_) {
        abortEpochMode();
        return;
    }
    epochModeActive_ = true;
    epochLedger_.emplace();
}

void DictationSession::handleEpochProbe(const StreamMessage& message) {
    if (!epochModeActive_ || epochDead_ || !epochLedger_ || !message.l1 || !message.cmdSeq)
        return;
    const QString raw = message.raw.value_or(QString());
    if (!epochLedger_->record(*message.cmdSeq, *message.l1, raw)) {
        abortEpochMode();
        return;
    }
    partial_.clear();
    raiseStage(Stage::firstAudio, Stage::firstResult);
    markResponded();
    const bool barrier = liveText().epochManifest(*message.l1, raw, *message.cmdSeq);
    if (!epochLedger_)
        return;
    epochLedger_->setState(*message.cmdSeq, barrier ? LiveEpochLedger::SegmentState::Barrier
                                                    : LiveEpochLedger::SegmentState::Keep);
    client_->sendProbeDecision(*message.cmdSeq, barrier ? ProbeOutcome::Barrier : ProbeOutcome::Keep);
}

void DictationSession::handleEpochFrame(const StreamMessage& message) {
    if (!epochModeActive_ || epochDead_)
        return;
    if (!epochLedger_ || !message.epochId || !message.cmdSeqs || !message.finalText) {
        abortEpochMode();
        return;
    }
    if (!epochLedger_->acceptEpoch(*message.epochId, *message.cmdSeqs)) {
        abortEpochMode();
        return;
    }
    if (!epochCommit(message))
        return;
    epochHeldTail_ = message.epochHeld && !message.epochHeld->isEmpty() ? message.epochHeld : std::nullopt;
    if (message.finished.value_or(false))
        serverFinished();
}

bool DictationSession::epochCommit(const StreamMessage& message) {
    const QString text = detail_DictationSessionMessages::trimBlanks(*message.finalText);
    if (text.isEmpty()) {
        epochLedger_->markConfirmed(*message.cmdSeqs);
        return true;
    }
    const bool fallback = message.epochFallback.value_or(false);
    if (liveText().epochCommit(text, message.segIdx, fallback) == EpochTakeover::Failed) {
        abortEpochMode();
        return false;
    }
    firstResultSeen_ = true;
    if (!message.insertProvenance) {
        ++epochCleanupPieces_;
        if (fallback)
            ++epochCleanupFallbacks_;
    }
    appendCommitted(*message.finalText);
    if (epochLedger_)
        epochLedger_->markConfirmed(*message.cmdSeqs);
    return true;
}

void DictationSession::abortEpochMode() {
    if (!epochModeActive_ || epochAbortRan_)
        return;
    epochAbortRan_ = true;
    epochEndFlush();
    if (phase_ != Phase::connecting && phase_ != Phase::recording && phase_ != Phase::finalizing)
        return;
    cancelTail();
    if (engine_)
        engine_->setEmitGate(false);
    setNoticeMessage(QCoreApplication::translate("DictationSession", "Verbindung gestört – Diktat beendet."));
    endedAbnormally_ = true;
    emitTerminalTelemetry(Outcome::failed, Reason::streamAbort);
    if (phase_ != Phase::finalizing)
        changePhase(Phase::finalizing);
    client_->close();
    acceptFinalText();
}

// --- command probes ---

void DictationSession::handleCommandProbe(const StreamMessage& message) {
    markResponded();
    probeSeen_ = true;
    if (!message.cmdSeq)
        return;
    const QString raw = message.raw.value_or(QString());
    probeRawBySeq_[*message.cmdSeq] = raw;
    if (!message.l1 || !liveText().takesCommandProbes())
        return;
    auto hold = std::make_shared<ProbeHold>();
    hold->cmdSeq = *message.cmdSeq;
    hold->rawCount = rawSegment_.size();
    hold->targetCount = targetSalvageAccum_.size();
    probeHold_ = hold;
    std::weak_ptr<ProbeHold> weakHold = hold;
    std::unique_ptr<PendingCommandDecision> pending =
        liveText().commandProbe(*message.l1, raw, *message.cmdSeq, [w = weak(), weakHold](bool consumed) {
            auto self = w.lock();
            auto h = weakHold.lock();
            if (self && h)
                self->releaseProbeHold(h, consumed);
        });
    if (probeHold_ != hold)
        return;
    if (!pending) {
        releaseProbeHold(hold, false);
        return;
    }
    hold->pending = std::move(pending);
    after(std::chrono::seconds(5), [weakHold](DictationSession& s) {
        auto h = weakHold.lock();
        if (!h || s.probeHold_ != h)
            return;
        h->invalidated = true;
        if (h->pending)
            h->pending->withdraw();
        if (s.probeHold_ == h)
            s.releaseProbeHold(h, false);
    });
}

void DictationSession::releaseProbeHold(const std::shared_ptr<ProbeHold>& hold, bool consumed) {
    if (!hold || hold != probeHold_)
        return;
    probeHold_.reset();
    if (consumed) {
        firstResultSeen_ = true;
        consumedCmdSeqs_.insert(hold->cmdSeq);
        for (const StreamMessage& parked : heldMessages_)
            if (parked.cmdSeq == hold->cmdSeq && parked.finalText) {
                log(DiagCategory::stream, QStringLiteral("probe_suppress_late"));
                break;
            }
        salvageSuppressedRawCount_ = std::min(rawSegment_.size(), hold->rawCount);
        salvageSuppressedTargetCount_ = std::min(targetSalvageAccum_.size(), hold->targetCount);
        client_->suppress(hold->cmdSeq);
    } else if (hold->invalidated) {
        literalCmdSeqs_.insert(hold->cmdSeq);
    }
    while (!probeHold_ && !heldMessages_.empty()) {
        const StreamMessage next = heldMessages_.front();
        heldMessages_.erase(heldMessages_.begin());
        handleStreamMessage(next);
    }
}

void DictationSession::dropProbeHold() {
    auto hold = std::exchange(probeHold_, {});
    heldMessages_.clear();
    if (hold && hold->pending)
        hold->pending->withdraw();
}

void DictationSession::interruptProbeHolds() {
    while (probeHold_) {
        auto hold = probeHold_;
        hold->invalidated = true;
        if (hold->pending)
            hold->pending->withdraw();
        if (probeHold_ == hold)
            releaseProbeHold(hold, false);
    }
}

} // namespace zv
