// Delivery after a return to the start field, and writes into web fields piece by piece through
// the owner's web writer, with a context re-read for a busy page and a resend for an expired one.

#include "delivery/DirectDictationCoordinator.h"

#include "diagnostics/ZVDiag.h"
#include "text/Characters.h"
#include "text/TextSeamRules.h"

#include <QRegularExpression>

namespace zv {

void DirectDictationCoordinator::restoreFinished(bool succeeded, int generation) {
    if (startFieldPhase != StartFieldPhase::restoring || generation != startFieldGeneration ||
        deliveryCancelled)
        return;
    if (succeeded) {
        deliverToStartField();
        return;
    }
    startFieldPhase = StartFieldPhase::done;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("start_field_refused"));
    checkCompletion();
}

void DirectDictationCoordinator::deliverToStartField() {
    QString head = collected;
    if (held) {
        const HeldCommand command = *std::exchange(held, std::nullopt);
        head = collected.isEmpty() ? command.text : command.text + QLatin1Char(' ') + collected;
    }
    QStringList texts{head};
    texts << pendingStepTexts();
    std::erase_if(steps, [](const Step& step) {
        return std::holds_alternative<SegmentStep>(step) || std::holds_alternative<EpochBlockStep>(step) ||
               std::holds_alternative<SalvageTailStep>(step);
    });
    const QString delivery = joinTexts(texts);
    startFieldDeliveredText = delivery;
    setCollected({});
    sweepReadbacks();
    startFieldPrefixCount = int(sentBlocks.size());
    endReason = EndReason::normal;
    typedAnything = false;
    lastRecordText.reset();
    startFieldPhase = StartFieldPhase::delivering;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("start_field_deliver"));
    steps.push_back(SalvageTailStep{delivery});
    steps.push_back(EndSpaceStep{finishAppendSpace});
    drain();
}

void DirectDictationCoordinator::confirmFinished(bool prefixOK, bool restOK, const QString& delivered) {
    if (startFieldPhase != StartFieldPhase::confirming || deliveryCancelled)
        return;
    startFieldPhase = StartFieldPhase::done;
    const auto flag = [](bool ok) { return ok ? QStringLiteral("1") : QStringLiteral("0"); };
    ZVDiag::shared().log(
        DiagCategory::insert,
        prefixOK && restOK ? QStringLiteral("start_field_confirmed")
                           : QStringLiteral("start_field_unconfirmed"),
        {{QStringLiteral("prefix"), flag(prefixOK)}, {QStringLiteral("rest"), flag(restOK)}});
    startFieldEvidence = Evidence{prefixOK, restOK};
    if (prefixOK && restOK)
        weakestProof = Proof::valueChanged;
    sweepReadbacks();
    QStringList unconfirmed;
    const std::size_t prefixCount =
        std::min(sentBlocks.size(), std::size_t(std::max(0, startFieldPrefixCount)));
    if (!prefixOK)
        for (std::size_t i = 0; i < prefixCount; ++i)
            if (!sentBlocks[i].confirmed)
                unconfirmed << sentBlocks[i].text;
    if (!restOK) {
        if (sentBlocks.size() > prefixCount) {
            for (std::size_t i = prefixCount; i < sentBlocks.size(); ++i)
                if (!sentBlocks[i].confirmed)
                    unconfirmed << sentBlocks[i].text;
        } else {
            unconfirmed << delivered;
        }
    }
    recoveryReported = true;
    sentBlocks.clear();
    QString recovery = joinTexts(unconfirmed);
    static const QRegularExpression edges(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    recovery.remove(edges);
    startFieldResult = recovery.isEmpty() ? StartFieldResult::delivered : StartFieldResult::unconfirmed;
    if (!recovery.isEmpty())
        lateRescue().handBack(recovery, true);
    checkCompletion();
}

// ---- web writes ----

void DirectDictationCoordinator::startWebWrite(QString text, std::optional<std::int64_t> segIdx,
                                               bool optional) {
    if (webSingleLine) {
        static const QRegularExpression breaks(QStringLiteral("[\\h\\r\\n\\v]*\\R[\\h\\r\\n\\v]*"));
        text.replace(breaks, QStringLiteral(" "));
    }
    auto op = std::make_shared<WebOperation>();
    op->source = text;
    op->segIdx = segIdx;
    op->optional = optional;
    webPending = op;
    if (webContextNeedsRefresh)
        refreshWebContext(op, false);
    else
        performWebWrite(op);
}

void DirectDictationCoordinator::refreshWebContext(const std::shared_ptr<WebOperation>& op, bool retry) {
    if (op != webPending)
        return;
    if (deliveryCancelled || !webField().readsContext()) {
        if (!deliveryCancelled && !op->optional)
            endReason = EndReason::focusLost;
        endWebOperation(op, !op->optional);
        return;
    }
    const std::int64_t attempt = ++op->attempt;
    op->awaiting = true;
    std::weak_ptr<DirectDictationCoordinator> weak = weak_from_this();
    webField().readContext([weak, op, attempt, retry](std::optional<WebContext> context) {
        if (auto self = weak.lock())
            self->webContextArrived(std::move(context), op, attempt, retry);
    });
}

void DirectDictationCoordinator::webContextArrived(std::optional<WebContext> context,
                                                   const std::shared_ptr<WebOperation>& op,
                                                   std::int64_t attempt, bool retry) {
    if (op != webPending || !op->awaiting || op->attempt != attempt)
        return;
    op->awaiting = false;
    if (deliveryCancelled) {
        endWebOperation(op, !op->optional);
        return;
    }
    if (!context) {
        if (!op->optional)
            endReason = EndReason::focusLost;
        endWebOperation(op, !op->optional);
        return;
    }
    if (op->hasConfirmedPiece) {
        auto tail = [](const QString& before) {
            QString t = before.right(64);
            if (!t.isEmpty() && t.front().isLowSurrogate())
                t.remove(0, 1);
            return t;
        };
        const QString old = webContext ? webContext->before : QString();
        if (tail(context->before) != tail(old) || context->selectionLength != 0) {
            endReason = EndReason::focusLost;
            endWebOperation(op, true);
            return;
        }
    }
    webContext = std::move(context);
    webContextNeedsRefresh = false;
    if (retry && !op->hasConfirmedPiece) {
        op->prepared = false;
        op->text.clear();
        op->remainder.clear();
    }
    performWebWrite(op);
}

QString DirectDictationCoordinator::prepareWebText(const QString& source) {
    const QString before = webContext ? webContext->before : QString();
    const QStringView previous = chars::last(before);
    QString casing;
    {
        chars::Walk walk(before, chars::Walk::Direction::Backward);
        for (QStringView c = walk.next(); !c.isEmpty(); c = walk.next())
            if (chars::isLineBreak(c) || !chars::isWhitespace(c)) {
                casing = c.toString();
                break;
            }
    }
    QString text = source;
    if (TextSeamRules::continuesSentence(casing)) {
        const QString language = sessionMainLanguage.value_or(QString());
        text = TextSeamRules::lowercaseContinuationWord(text, &TextSeamRules::continuationWords(language));
        text = TextSeamRules::lowercaseAfterGermanComma(text, casing, language);
    }
    const QStringView lastTyped = typedBlocks.isEmpty() ? QStringView() : chars::last(typedBlocks.last());
    const bool space = (typedAnything && TextSeamRules::needsSpaceAfterTyping(text, lastTyped)) ||
                       TextSeamRules::needsSpaceBefore(text, previous);
    return space ? QLatin1Char(' ') + text : text;
}

void DirectDictationCoordinator::performWebWrite(const std::shared_ptr<WebOperation>& op) {
    if (op != webPending)
        return;
    if (deliveryCancelled || endReason != EndReason::normal || !webField().available()) {
        endWebOperation(op, !op->optional);
        return;
    }
    if (!webContext) {
        if (!op->optional)
            endReason = EndReason::focusLost;
        endWebOperation(op, !op->optional);
        return;
    }
    if (!op->prepared) {
        op->remainder = op->optional ? QStringLiteral(" ") : prepareWebText(op->source);
        op->prepared = true;
    }
    if (op->text.isEmpty()) {
        const std::optional<QString> piece = webField().fittingPrefix(op->remainder, webContext);
        if (!piece || piece->isEmpty()) {
            if (!op->optional)
                endReason = EndReason::focusLost;
            endWebOperation(op, !op->optional);
            return;
        }
        op->text = *piece;
        op->remainder = op->remainder.mid(piece->size());
    }
    const std::int64_t attempt = ++op->attempt;
    op->awaiting = true;
    if (!op->optional) {
        const QUuid id = QUuid::createUuid();
        sentBlocks.push_back(SentBlock{id, op->text, std::nullopt, false});
        op->ledgerID = id;
        typedAnythingEver = true;
    }
    std::weak_ptr<DirectDictationCoordinator> weak = weak_from_this();
    webField().write(op->text, webContext, op->optional, [weak, op, attempt](WebWriteResult result) {
        if (auto self = weak.lock())
            self->webWriteFinished(std::move(result), op, attempt);
    });
}

void DirectDictationCoordinator::scheduleBusyRetry(const std::shared_ptr<WebOperation>& op) {
    schedule(kBusyRetry, [op](DirectDictationCoordinator& c) { c.refreshWebContext(op, true); });
}

void DirectDictationCoordinator::webWriteFinished(WebWriteResult result,
                                                  const std::shared_ptr<WebOperation>& op,
                                                  std::int64_t attempt) {
    if (op != webPending || !op->awaiting || op->attempt != attempt)
        return;
    op->awaiting = false;
    auto ledger = sentBlocks.end();
    if (op->ledgerID)
        ledger = std::find_if(sentBlocks.begin(), sentBlocks.end(),
                              [&](const SentBlock& b) { return b.id == *op->ledgerID; });
    auto dropLedger = [&] {
        if (ledger != sentBlocks.end())
            sentBlocks.erase(ledger);
        op->ledgerID.reset();
    };
    if (const auto* notSent = std::get_if<WebWriteResult::NotSent>(&result.value)) {
        dropLedger();
        if (!op->optional && !deliveryCancelled) {
            if (notSent->reason == QLatin1String("busy") && !op->contextRetried) {
                op->contextRetried = true;
                scheduleBusyRetry(op);
                return;
            }
            if (notSent->reason == QLatin1String("expired") && !op->expiryRetried) {
                op->expiryRetried = true;
                post([op](DirectDictationCoordinator& c) { c.performWebWrite(op); });
                return;
            }
            endReason = EndReason::focusLost;
        }
        endWebOperation(op, !op->optional);
        return;
    }
    if (std::holds_alternative<WebWriteResult::Invalid>(result.value)) {
        dropLedger();
        if (!op->optional && !deliveryCancelled) {
            endReason = EndReason::focusLost;
            webField().anchorInvalidated();
        }
        endWebOperation(op, !op->optional);
        return;
    }
    if (std::holds_alternative<WebWriteResult::Unclear>(result.value)) {
        if (!op->optional) {
            webUnclearSeen = true;
            endReason = EndReason::notFetched;
        }
        recordWebDiag(*op);
        endWebOperation(op, false);
        return;
    }
    const auto& confirmed = std::get<WebWriteResult::Confirmed>(result.value);
    if (ledger != sentBlocks.end())
        ledger->confirmed = true;
    webContext = WebContext{confirmed.before, webContext ? webContext->after : QString(), 0};
    lastWebWritePath = confirmed.path;
    auto amend = [this, &confirmed](const QString& record) {
        if (webField().recordsInserts())
            webField().amendInsert(record, confirmed.path);
        else
            inserts().amend(record);
    };
    if (!deliveryCancelled) {
        if (op->optional) {
            endSpaceSent = true;
            amend(lastRecordText.value_or(typedBlocks.isEmpty() ? QString() : typedBlocks.last()) +
                  QLatin1Char(' '));
        } else {
            typedAnything = true;
            if (op->hasConfirmedPiece && lastRecordText && !typedBlocks.isEmpty()) {
                typedBlocks.last() += op->text;
                *lastRecordText += op->text;
                amend(*lastRecordText);
            } else {
                recordTypedBlock(op->text);
            }
            lowerProof(Proof::valueChanged);
            if (learning().enabled())
                learning().learn(op->text);
        }
        recordWebDiag(*op);
    }
    if (deliveryCancelled) {
        endWebOperation(op, false);
        return;
    }
    if (!op->remainder.isEmpty()) {
        op->hasConfirmedPiece = true;
        op->text.clear();
        op->ledgerID.reset();
        op->contextRetried = false;
        op->expiryRetried = false;
        post([op](DirectDictationCoordinator& c) { c.performWebWrite(op); });
        return;
    }
    endWebOperation(op, false);
}

void DirectDictationCoordinator::endWebOperation(const std::shared_ptr<WebOperation>& op, bool keepCurrent) {
    if (op != webPending)
        return;
    if (!op->optional) {
        if (keepCurrent)
            webUnsentTail += op->prepared ? op->text : op->source;
        webUnsentTail += op->remainder;
    }
    webPending.reset();
    if (deliveryCancelled)
        finishCancelledWeb();
    else
        drain();
}

void DirectDictationCoordinator::recordWebDiag(const WebOperation& op) {
    if (op.optional || !op.segIdx)
        return;
    if (op.hasConfirmedPiece && !diagS4.empty() && diagS4.back().segIdx == *op.segIdx) {
        diagS4.back().inserted += op.text;
        return;
    }
    diagS4.push_back(DiagS4{*op.segIdx, op.text, std::nullopt});
}

void DirectDictationCoordinator::releaseWebForAssistant() {
    if (!assistantCollecting || webPending)
        return;
    endWebDelivery();
}

} // namespace zv
