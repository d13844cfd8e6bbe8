// How recognised text enters live delivery and how one block reaches a native field: spacing and
// casing at the seam, line breaks, the record of what was typed, and the text collected once the
// field can no longer be written.

#include "delivery/DirectDictationCoordinator.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "text/Characters.h"
#include "text/InlineMarkupConverter.h"
#include "text/TextSeamRules.h"

#include <chrono>

namespace zv {

namespace detail_DirectDictationIntake {
// The last character that is not white space; a line break met first counts as itself.
QString casingCharacter(const QString& text) {
    chars::Walk walk(text, chars::Walk::Direction::Backward);
    for (QStringView c = walk.next(); !c.isEmpty(); c = walk.next()) {
        if (chars::isLineBreak(c) || !chars::isWhitespace(c))
            return c.toString();
    }
    return {};
}
} // namespace detail_DirectDictationIntake

EpochTakeover DirectDictationCoordinator::submitSegment(const QString& text,
                                                        std::optional<std::int64_t> segIdx, bool allowRich) {
    if (finished)
        return EpochTakeover::Failed;
    if (assistantCollecting)
        return EpochTakeover::AssistantCaptured;
    if (endReason == EndReason::normal) {
        if (firstSegmentPending) {
            firstSegmentPending = false;
            if (commands().isAssistantTrigger(text)) {
                assistantCollecting = true;
                return EpochTakeover::AssistantCaptured;
            }
        }
        steps.push_back(EpochBlockStep{text, segIdx, allowRich});
        drain();
        return endReason != EndReason::normal ? EpochTakeover::CollectedForRecovery : EpochTakeover::Inserted;
    }
    if (checkAssistantTrigger(text))
        return EpochTakeover::AssistantCaptured;
    collect(text, allowRich && InlineMarkupConverter::containsMarkup(text));
    return EpochTakeover::CollectedForRecovery;
}

void DirectDictationCoordinator::submitStreamSegment(const QString& text, std::optional<std::int64_t> segIdx,
                                                     bool literal) {
    if (finished)
        return;
    steps.push_back(SegmentStep{text, segIdx, false, literal});
    drain();
}

bool DirectDictationCoordinator::checkAssistantTrigger(const QString& text) {
    if (!firstSegmentPending || held || typedAnythingEver || executedInlineCommand || !collected.isEmpty())
        return false;
    firstSegmentPending = false;
    if (commands().isAssistantTrigger(text))
        assistantCollecting = true;
    return assistantCollecting;
}

bool DirectDictationCoordinator::beginAssistantCollecting() {
    if (finished || endReason != EndReason::normal || typedAnythingEver || executedInlineCommand)
        return assistantCollecting;
    held.reset();
    assistantCollecting = true;
    return true;
}

std::optional<CaretContext> DirectDictationCoordinator::readCaretContext() {
    if (!fields_)
        return std::nullopt;
    FieldTextAccessor* fx = fields_;
    auto read = fx->snapshotRead<std::optional<CaretContext>>(std::chrono::milliseconds(150),
                                                              [fx] { return caretContext(*fx); });
    return read ? *read : std::nullopt;
}

void DirectDictationCoordinator::deliverBlock(QString text, std::optional<std::int64_t> segIdx,
                                              bool allowRich) {
    using namespace detail_DirectDictationIntake;
    if (isWeb()) {
        if (allowRich)
            text = InlineMarkupConverter::plainText(text);
        if (!deliveryCancelled) {
            sweepReadbacks();
            if (endReason == EndReason::normal) {
                const auto blocker = currentBlockerGated();
                if (!blocker) {
                    startWebWrite(text, segIdx, false);
                    return;
                }
                endReason = *blocker;
            }
        }
        collect(text, false);
        return;
    }

    const bool marked = allowRich && InlineMarkupConverter::containsMarkup(text);
    auto blocked = [this] {
        if (deliveryCancelled)
            return true;
        sweepReadbacks();
        if (endReason != EndReason::normal)
            return true;
        if (auto blocker = currentBlockerGated()) {
            endReason = *blocker;
            return true;
        }
        return false;
    };
    if (blocked()) {
        collect(text, marked);
        return;
    }

    // A new field: the seam context of the previous one no longer applies.
    const auto current = focusedOutputElement();
    if (typedAnything && isLastOutputFieldAlive(current ? std::optional(current->element) : std::nullopt)) {
        typedBlocks.clear();
        typedAnything = false;
        lastRecordText.reset();
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("live_field_changed"));
    }

    const QString plainSource = marked ? InlineMarkupConverter::plainText(text) : text;
    bool emptyLineStart = false;
    bool needSpace = false;
    QString casing;
    if (typedAnything) {
        const QString& last = typedBlocks.last();
        needSpace = TextSeamRules::needsSpaceAfterTyping(plainSource, chars::last(last));
        casing = casingCharacter(last);
    } else if (const auto caret = readCaretContext()) {
        bool webContent = false;
        if (fields_) {
            FieldTextAccessor* fx = fields_;
            webContent = fx->snapshotRead<bool>(std::chrono::milliseconds(100), [fx] {
                               auto focused = fx->focusedElement();
                               return focused && fx->isWebContent(*focused);
                           }).value_or(false);
        }
        auto isBreak = [](const std::optional<QString>& c) { return c && chars::isLineBreak(*c); };
        if (webContent && (isBreak(caret->after) || isBreak(caret->firstNonSpaceAfter)))
            emptyLineStart = true;
        else
            needSpace = TextSeamRules::needsSpaceBefore(plainSource, caret->before.value_or(QString()));
        startedAtOwnChainEnd = false;
        casing = caret->lastNonSpaceBefore.value_or(QString());
    } else {
        const auto snapshot = inserts().lastInsert();
        startedAtOwnChainEnd = false;
        if (snapshot && fields_) {
            FieldTextAccessor* fx = fields_;
            const auto focused =
                fx->snapshotRead<std::optional<AXElement>>(std::chrono::milliseconds(100), [fx] {
                      return fx->focusedElement();
                  }).value_or(std::nullopt);
            const bool sameElement = snapshot->element && focused && *focused == *snapshot->element;
            bool matches = sameElement;
            if (!snapshot->element) {
                const auto front = fx->workspace().frontmostApplication();
                matches = front && snapshot->pid && front->pid == *snapshot->pid;
            }
            if (matches) {
                startedAtOwnChainEnd = true;
                needSpace = TextSeamRules::needsSpaceBefore(plainSource, chars::last(snapshot->text));
            }
            if (sameElement)
                casing = casingCharacter(snapshot->text);
        }
    }

    QString block = text;
    if (!emptyLineStart && !casing.isEmpty() && !chars::isLineBreak(casing) &&
        !TextSeamRules::isSentenceTerminator(casing)) {
        const qsizetype start =
            marked && chars::first(text) != chars::first(plainSource) ? markupPrefixEnd(text) : 0;
        const QString language = sessionMainLanguage.value_or(QString());
        QString rest = text.mid(start);
        rest = TextSeamRules::lowercaseContinuationWord(rest, &TextSeamRules::continuationWords(language));
        rest = TextSeamRules::lowercaseAfterGermanComma(rest, casing, language);
        block = text.left(start) + rest;
    }
    const QString blockText = needSpace ? QLatin1Char(' ') + block : block;
    const bool rich = marked && InlineMarkupConverter::containsMarkup(blockText);
    const QString plain = rich ? InlineMarkupConverter::plainText(blockText) : blockText;

    auto [readback, learning] = prepareReadback(plain);
    endSpaceSent = false;
    if (blocked()) {
        collect(text, marked);
        return;
    }
    // Their positions are about to change.
    for (SentBlock& sent : sentBlocks)
        sent.readback.reset();

    QStringList parts = rich ? QStringList{blockText} : splitLines(blockText);
    const QString first = parts.takeFirst();
    if (!first.isEmpty() && chars::isLineBreak(chars::first(first))) {
        postLineBreak();
    } else if (!pasteText(first, rich, false)) {
        collect(plain, rich);
        return;
    }
    trackOutputField(current);
    lastOutputField = current;
    observeFieldDrift();
    sentBlocks.push_back(SentBlock{QUuid::createUuid(), plain, std::move(readback), false});
    typedAnything = true;
    typedAnythingEver = true;
    recordTypedBlock(plain);
    if (segIdx)
        diagS4.push_back(DiagS4{*segIdx, plain, std::nullopt});

    if (!parts.isEmpty())
        steps.push_front(RunStep{BlockRun{parts, learning}});
    else if (pasteOutstanding || acceptancePending)
        outstandingLearning = learning;
    else
        handLearning(learning);
}

void DirectDictationCoordinator::recordTypedBlock(const QString& text) {
    auto amend = [this](const QString& record) {
        if (lastWebWritePath && webField().recordsInserts())
            webField().amendInsert(record, *lastWebWritePath);
        else
            inserts().amend(record);
    };
    QString rest = text;
    const QString prefix = TextSeamRules::leadingAttachment(text).toString();
    if (lastRecordText && !prefix.isEmpty() && !typedBlocks.isEmpty()) {
        const QString amended = *lastRecordText + prefix;
        amend(amended);
        typedBlocks.last() += prefix;
        if (prefix.size() == text.size()) {
            lastRecordText = amended;
            return;
        }
        rest = text.mid(prefix.size());
    }
    if (lastWebWritePath && webField().recordsInserts())
        webField().recordInsert(rest, *lastWebWritePath);
    else
        inserts().record(rest);
    typedBlocks.append(rest);
    lastRecordText = rest;
}

void DirectDictationCoordinator::collect(QString text, bool rich) {
    if (rich && isWeb())
        text = InlineMarkupConverter::plainText(text);
    if (collected.isEmpty()) {
        collected = text;
    } else if (!text.isEmpty()) {
        collected += TextSeamRules::segmentSeparator(collected, text) + text;
    }
    if (rich && !isWeb())
        collectedHasRich = true;
}

void DirectDictationCoordinator::submitFinalText(const QString& text) {
    if (finished || assistantCollecting)
        return;
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace() &&
           !chars::isLineBreak(QStringView(text).mid(start, 1)))
        ++start;
    const QString tail = text.mid(start);
    if (tail.isEmpty())
        return;
    steps.push_back(SalvageTailStep{tail});
    drain();
}

DirectDictationCoordinator::Summary DirectDictationCoordinator::finish(bool appendSpace) {
    sweepReadbacks();
    finished = true;
    finishAppendSpace = appendSpace;
    std::optional<EditCommandRequest> heldCommand;
    if (isIdle() && endReason == EndReason::normal && held && !typedAnythingEver && collected.isEmpty()) {
        heldCommand = held->request;
    } else {
        steps.push_back(FinishStep{appendSpace});
        finishing = true;
        drain();
        finishing = false;
    }
    // The summary takes the text first; only what it leaves behind is handed out on completion.
    Summary summary = makeSummary(heldCommand);
    checkCompletion();
    summary.delivery = deliverySummary();
    return summary;
}

QString DirectDictationCoordinator::joinTexts(const QStringList& texts) {
    QString result;
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        if (result.isEmpty()) {
            result = text;
            continue;
        }
        const QStringView first = chars::first(text);
        bool joined = chars::isWhitespace(chars::last(result)) || chars::isWhitespace(first) ||
                      TextSeamRules::isClosingPunctuation(first);
        if (!joined && TextSeamRules::isQuoteCharacter(first)) {
            chars::Walk walk(text);
            walk.next();
            const QStringView after = walk.next();
            joined =
                after.isEmpty() || chars::isWhitespace(after) || TextSeamRules::isClosingPunctuation(after);
        }
        result += (joined ? QString() : QStringLiteral(" ")) + text;
    }
    return result;
}

} // namespace zv
