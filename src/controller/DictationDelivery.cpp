// The final insertion of a dictation that was not written live: the text is fitted to the
// characters around the caret and pasted; then the dictation is handed to the history, and a
// specialty module gives its once-only hints.

#include "controller/DictationDelivery.h"

#include "controller/DictationResults.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RecoveryOffers.h"
#include "controller/ReturnHoldWindow.h"
#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "history/AudioFileStore.h"
#include "history/DictationRecoveryStore.h"
#include "history/HistoryStore.h"
#include "models/ContentModule.h"
#include "paste/TextInserter.h"
#include "rescue/PendingWork.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/Characters.h"
#include "text/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"
#include "text/TextSeamRules.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace zv {

namespace detail_DictationDelivery {

using Outcome = TelemetryEvent::DictationOutcome;
using Reason = TelemetryEvent::TerminalReason;
using Degradation = TelemetryEvent::Degradation;
using Card = TelemetryEvent::CardCause;

constexpr auto kFieldReadBudget = std::chrono::milliseconds(250);
constexpr auto kPasteOutcomeTimeout = std::chrono::milliseconds(1500);

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isLineBreak(const std::optional<QString>& c) {
    return c && !c->isEmpty() && chars::isLineBreak(*c);
}

QStringView view(const std::optional<QString>& c) {
    return c ? QStringView(*c) : QStringView();
}

// The last user-perceived character that is not a space (a line break counts).
std::optional<QString> lastNonSpace(const QString& text) {
    const QStringList clusters = fieldtext::graphemes(text);
    for (auto it = clusters.crbegin(); it != clusters.crend(); ++it)
        if (*it != u" ")
            return *it;
    return std::nullopt;
}

std::optional<QString> lastCharacter(const QString& text) {
    const QStringList clusters = fieldtext::graphemes(text);
    if (clusters.isEmpty())
        return std::nullopt;
    return clusters.back();
}

// The index of the last character that is not white space, or -1.
qsizetype lastNonWhiteIndex(const QString& text) {
    qsizetype i = text.size();
    while (i > 0 && text.at(i - 1).isSpace())
        --i;
    if (i == 0)
        return -1;
    if (i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate())
        return i - 2;
    return i - 1;
}

std::optional<QString> lastNonWhite(const QString& text) {
    const qsizetype i = lastNonWhiteIndex(text);
    if (i < 0)
        return std::nullopt;
    return text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
}

void removeLastNonWhite(QString& text) {
    const qsizetype i = lastNonWhiteIndex(text);
    if (i >= 0)
        text.remove(i, text.at(i).isHighSurrogate() ? 2 : 1);
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace detail_DictationDelivery

QString DictationDelivery::seamCharacterClass(const std::optional<QString>& character) {
    if (!character || character->isEmpty())
        return QStringLiteral("nil");
    const QString& c = *character;
    if (chars::isLineBreak(c))
        return QStringLiteral("nl");
    if (chars::isLetter(c))
        return QStringLiteral("letter");
    if (chars::isNumber(c))
        return QStringLiteral("digit");
    static const QString terminators = QStringLiteral(".!?\u2026:");
    if (c.size() == 1 && terminators.contains(c[0]))
        return QStringLiteral("term");
    if (c == u"," || c == u";")
        return QStringLiteral("comma");
    if (chars::isWhitespace(c))
        return QStringLiteral("space");
    return QStringLiteral("other");
}

std::optional<DictationDelivery::RescueStartTarget>
DictationDelivery::currentRescueStartTarget(std::optional<RescueStartTarget> target,
                                            const std::optional<QUuid>& dictationID) const {
    if (!target)
        return std::nullopt;
    if (target->dictationID != dictationID)
        return std::nullopt;
    return target;
}

int DictationDelivery::styleStopTargetState() const {
    const bool emailStyle = current().outputMode() == DictationOutputMode::standard &&
                            !current().outcome().wasAssistant && !current().outcome().wasFieldDictation &&
                            current().outcome().appliedEnhancement == EnhancementLevel::full &&
                            isEmailCategory(current().record().cleanupWireContext);
    if (!emailStyle || !current().styleStopApplication())
        return 0;
    FieldTextAccessor* fa = &fields();
    if (fa->workspace().isTerminated(*current().styleStopApplication()))
        return 1;
    const std::optional<RunningApplication> front = fa->workspace().frontmostApplication();
    if (!front)
        return 2;
    return front->pid == current().styleStopApplication()->pid ? 0 : 1;
}

int DictationDelivery::targetGate(const std::optional<RescueStartTarget>& startTarget) {
    int gate = 0;
    if (current().outputMode() == DictationOutputMode::liveCollection && !current().outcome().wasAssistant) {
        const auto app = current().collectionStopApplication();
        FieldTextAccessor* fx = &fields();
        if (!app) {
            gate = 2;
        } else {
            const std::optional<bool> away = isAppAwayFromFront(*fx, *app);
            gate = !away ? 2 : *away ? 1 : 0;
        }
    } else {
        gate = styleStopTargetState();
    }
    if (startTarget && !isRescueStartTargetUsable(*startTarget))
        gate = 1;
    return gate;
}

std::optional<RunningApplication>
DictationDelivery::noticeApplication(const std::optional<RescueStartTarget>& startTarget) {
    if (current().outputMode() == DictationOutputMode::liveCollection)
        if (auto app = current().collectionStopApplication())
            return app;
    if (auto app = current().styleStopApplication())
        return app;
    if (startTarget)
        return startTarget->app;
    return std::nullopt;
}

void DictationDelivery::emitGateEnd(const DictationEnding& ending, int gate,
                                    TelemetryEvent::DictationKind kind) {
    using namespace detail_DictationDelivery;
    if (gate == 1)
        ending.write(Outcome::failed, Reason::insertFocusLost, TelemetryEvent::DictationKind::dictation,
                     std::nullopt, std::nullopt,
                     TelemetryEvent::DeliveryDetail{Card::appChanged, std::nullopt, std::nullopt});
    else
        ending.write(Outcome::success, std::nullopt, kind, Degradation::clipboardOnly, std::nullopt,
                     TelemetryEvent::DeliveryDetail{Card::targetUnclear, std::nullopt, std::nullopt});
}

void DictationDelivery::composeInsertion(const DictationResult& result, const QString& text,
                                         std::optional<RescueStartTarget> startTarget, bool resultIsPartial,
                                         std::optional<PendingPartialCard> partialCard, bool posthocTrace) {
    using namespace detail_DictationDelivery;
    const DictationEnding& ending = result.ending;
    const std::optional<QUuid>& dictationID = result.dictationID;
    const TelemetryEvent::DictationKind kind = current().outcome().wasAssistant
                                                   ? TelemetryEvent::DictationKind::assistant
                                                   : TelemetryEvent::DictationKind::dictation;

    // 1. Rich text is the run's markup text, used once.
    const bool rich = current().outcome().richMarkupText && *current().outcome().richMarkupText == text;
    Q_EMIT richMarkupDropped();

    // 2. The application that should receive the text must still be there.
    if (const int gate = targetGate(startTarget); gate != 0) {
        reportNotInserted(text, rich ? std::optional(InlineMarkupConverter::plainText(text)) : std::nullopt,
                          rich, std::nullopt, std::nullopt, dictationID, noticeApplication(startTarget));
        emitGateEnd(ending, gate, TelemetryEvent::DictationKind::dictation);
        emptyOwnInsertStack();
        return;
    }

    // 3. One read of the field: caret neighbourhood, focused element, web content; the paste's
    // checks share it.
    InsertionFieldRead read;
    FieldTextAccessor* fx = &fields();
    read = fx->snapshotRead<InsertionFieldRead>(kFieldReadBudget, [fx] {
                 return readFieldForInsertion(*fx);
             }).value_or(InsertionFieldRead{});
    fx->keepPasteTarget(read.pasteTarget);
    const std::optional<CaretContext>& caret = read.caret;
    bool newlineGuard = false;
    bool webGuard = true;
    if (read.focused && !read.web) {
        webGuard = false;
    } else if (read.focused && caret) {
        newlineGuard = isLineBreak(caret->after) || isLineBreak(caret->firstNonSpaceAfter);
    }

    // 4. An assistant answer that replaces the selection or lands at the cursor keeps its form.
    bool replacementFlag = false;
    if (current().outcome().wasAssistant)
        if (const auto pending = seams().assistant.pendingReplace();
            pending && DictationMarkers::replace(pending->answer) == text)
            replacementFlag = pending->insertsAtCursor;

    // 5.–6. Casing of the first word after text that continues a sentence.
    const std::optional<OwnInsert> own = seams().editing.lastOwnInsert();
    std::optional<QString> casingReference;
    QString casingSource = QStringLiteral("none");
    if (caret) {
        casingReference = caret->lastNonSpaceBefore;
        casingSource = QStringLiteral("ax");
    } else if (own && !own->text.isEmpty() && own->element && read.focused &&
               *own->element == *read.focused) {
        casingReference = lastNonSpace(own->text);
        casingSource = QStringLiteral("ledger");
    }
    QString composed = text;
    bool senk = false;
    if (!newlineGuard && !replacementFlag && TextSeamRules::continuesSentence(view(casingReference))) {
        const QString language = current().record().translationActive ? settings().translationTargetLanguage()
                                                                      : settings().mainLanguage();
        composed =
            TextSeamRules::lowercaseContinuationWord(composed, &TextSeamRules::continuationWords(language));
        composed = TextSeamRules::lowercaseAfterGermanComma(composed, view(casingReference), language);
        senk = true;
    }

    // 7. Every later change is applied to the inserted text and to its plain copy.
    QString plain = rich ? InlineMarkupConverter::plainText(composed) : composed;

    // 8. Markers in the raw text mean the punctuation was spoken; then it stays.
    const bool noMarkers = current().record().cleanupZodiMarkers == true && !result.rescued &&
                           !current().outcome().rawResult.isEmpty() &&
                           !current().outcome().rawResult.contains(QStringLiteral("[[ZV-ZODI-"));

    // 9. A closing mark the field already has right after the caret.
    bool dedupe = false;
    if (!webGuard && !replacementFlag && caret && caret->firstNonSpaceAfter) {
        const std::optional<QString> c = lastNonWhite(plain);
        if (c && *c == *caret->firstNonSpaceAfter && TextSeamRules::isClosingPunctuation(*c) &&
            lastNonWhite(composed) == c && noMarkers) {
            removeLastNonWhite(composed);
            removeLastNonWhite(plain);
            dedupe = true;
        }
    }

    // 10. A final period in the middle of a German sentence.
    bool f4b = false;
    if (!replacementFlag && caret &&
        TextSeamRules::needsSpaceBetween(view(caret->lastNonSpaceBefore), view(caret->firstNonSpaceAfter)) &&
        lastNonWhite(plain) == u"." && lastNonWhite(composed) == u"." && noMarkers &&
        TextSeamRules::isGerman(settings().mainLanguage()) && !current().record().translationActive) {
        const QStringList rules = seams().dictionary.periodAbbreviationRules();
        if (!TextSeamRules::periodIsAbbreviation(plain, rules, view(caret->firstNonSpaceAfter))) {
            removeLastNonWhite(composed);
            removeLastNonWhite(plain);
            f4b = true;
        }
    }

    // 11. Leading space.
    std::optional<QString> spacingReference;
    QString spacingSource = QStringLiteral("none");
    const std::optional<std::int64_t> front = fx->workspace().frontmostPid();
    if (caret) {
        spacingReference = caret->before;
        spacingSource = QStringLiteral("ax");
        ZVDiag::shared().count(TelemetryCounter::spacingAxOk);
    } else if (own && ((own->element && read.focused && *own->element == *read.focused) ||
                       (!own->element && !read.focused && front && own->pid == *front))) {
        spacingReference = lastCharacter(own->text);
        spacingSource = QStringLiteral("ledger");
        ZVDiag::shared().count(TelemetryCounter::spacingLedgerFallback);
    } else {
        ZVDiag::shared().count(TelemetryCounter::spacingUnknown);
    }
    bool lead = false;
    if (!newlineGuard && TextSeamRules::needsSpaceBefore(plain, view(spacingReference))) {
        composed.prepend(u' ');
        plain.prepend(u' ');
        lead = true;
    }

    // 12. Trailing space.
    const bool continues = caret ? (!caret->after || !chars::isWhitespace(*caret->after))
                                 : spacingSource == QStringLiteral("ledger");
    bool trail = false;
    if (settings().effectiveSpaceAfterInsert() && continues &&
        (plain.isEmpty() || !chars::isWhitespace(chars::last(plain))))
        trail = true;
    else if (TextSeamRules::needsSpaceAfter(plain, view(caret ? caret->after : std::nullopt)))
        trail = true;
    if (trail) {
        composed.append(u' ');
        plain.append(u' ');
    }

    // 13.
    ZVDiag::shared().log(
        DiagCategory::insert, QStringLiteral("boundary_probe"),
        {{QStringLiteral("nl_guard"), flag(newlineGuard)},
         {QStringLiteral("web_guard"), flag(webGuard)},
         {QStringLiteral("senk_br"), casingSource},
         {QStringLiteral("senk_last"), seamCharacterClass(casingReference)},
         {QStringLiteral("senk"), flag(senk)},
         {QStringLiteral("dedupe"), flag(dedupe)},
         {QStringLiteral("f4b"), flag(f4b)},
         {QStringLiteral("sp_before"), seamCharacterClass(spacingReference)},
         {QStringLiteral("sp_br"), spacingSource},
         {QStringLiteral("lead"), flag(lead)},
         {QStringLiteral("sp_after"), seamCharacterClass(caret ? caret->after : std::nullopt)},
         {QStringLiteral("trail"), flag(trail)}});

    // 14.–16. The target once more, then the paste.
    const int secondGate = targetGate(std::nullopt);
    auto latch = std::make_shared<PasteOutcomeLatch>();
    std::optional<AssistantReplacement> replacement;
    TextInserter::Outcome outcome = TextInserter::Outcome::recoveryRequiredNoTarget;
    if (secondGate == 0) {
        if (current().outcome().wasAssistant)
            replacement = seams().assistant.takePendingReplace(text);
        PasteHandlers h;
        h.latch = latch;
        h.delivery = this;
        h.epoch = runs().insertCallbackEpoch();
        h.replacement = replacement;
        h.dictationID = dictationID;
        h.text = composed;
        h.rich = rich;
        h.displayText = plain;
        h.startTarget = startTarget;
        h.partialCard = partialCard;
        TextInserter::Request request;
        request.text = composed;
        request.markup = rich;
        request.restoreClipboard = settings().effectiveRestoreClipboardAfterPaste();
        if (!result.sourceDictationId.isEmpty())
            request.dictationID = result.sourceDictationId;
        request.restoreDelay = settings().effectiveClipboardRestoreDelay();
        std::optional<RunningApplication> target;
        if (current().outputMode() == DictationOutputMode::liveCollection)
            target = current().collectionStopApplication();
        else
            target = current().styleStopApplication();
        if (!target && startTarget)
            target = startTarget->app;
        if (target)
            request.boundApplication = TargetApplication{target->pid};
        // The start target of a rescued text and an assistant's replacement are checked once more
        // right before the paste chord.
        struct PrePasteCheck final : PasteTargetCheck {
            explicit PrePasteCheck(const PasteHandlers& handlers) : handlers(handlers) {}
            bool stillTarget() const override { return prePasteGuard(handlers); }
            const PasteHandlers& handlers;
        };
        const PrePasteCheck check(h);
        request.telemetry = false;
        PasteAttempt& paste = inserter().nextPaste();
        QObject::connect(&paste, &PasteAttempt::fetched, &paste, [h] { handlePasteConfirmed(h); });
        QObject::connect(&paste, &PasteAttempt::notFetched, &paste,
                         [h](std::optional<TargetApplication> app) { handlePasteNotConfirmed(h, app); });
        QObject::connect(&paste, &PasteAttempt::lateFetch, &paste, [h] { handleLatePasteConfirmation(h); });
        outcome = inserter().insert(std::move(request), startTarget || replacement ? &check : nullptr);
        if (outcome == TextInserter::Outcome::pasted &&
            current().outputMode() == DictationOutputMode::liveCollection &&
            !current().outcome().wasAssistant)
            noteCollectionDrift();
    }

    // 17.
    if (posthocTrace) {
        const DiagnosticsContext context = diagnosticsContext(result.diagClientRef);
        uploadDiagSegments({DiagSegment{kPosthocSegmentIndex, plain, std::nullopt}}, context.clientReference,
                           context.token);
    }

    // 18. The text stays with the user when it did not get in.
    if (outcome != TextInserter::Outcome::pasted && outcome != TextInserter::Outcome::skipped) {
        if (!replacement) {
            reportNotInserted(composed, plain, rich, std::nullopt, std::nullopt, dictationID,
                              noticeApplication(startTarget));
        } else {
            returnHold_.closeAfterFailedDelivery(dictationID);
            if (seams().assistant.deliverAnswer(*replacement))
                Q_EMIT assistantResultShown();
        }
    }

    // 19. End telemetry, and for a paste the confirmation that completes it.
    if (outcome != TextInserter::Outcome::pasted) {
        if (secondGate != 0)
            emitGateEnd(ending, secondGate, kind);
        else
            emitDeliveryEnd(ending, outcome, kind);
        emptyOwnInsertStack();
        return;
    }
    const std::uint64_t id = state_.nextPasteOutcomeID++;
    state_.openPasteOutcomes[id] = latch;
    QPointer<DictationDelivery> self(this);
    QObject::connect(latch.get(), &PasteOutcomeLatch::settled, this, [self, id] {
        if (self)
            self->forgetPasteOutcome(id);
    });
    const PasteEnding endEvent = ending.freezeForPaste(kind);
    latch->attach(endEvent
                      ? std::function<void(PasteOutcomeLatch::Result)>(
                            [endEvent](PasteOutcomeLatch::Result confirmed) { endEvent.confirm(confirmed); })
                      : std::function<void(PasteOutcomeLatch::Result)>());
    std::weak_ptr<PasteOutcomeLatch> weakLatch = latch;
    Scheduler::current().after(MainQueue::instance(), kPasteOutcomeTimeout, [weakLatch] {
        if (auto l = weakLatch.lock())
            l->resolveUnknown();
    });

    // 20.
    if (replacement)
        Q_EMIT assistantResultShown();
    seams().editing.recordOwnInsert(plain);
    if (settings().autoDictionaryLearning() && !current().record().translationActive &&
        !current().agentCapture() && !current().outcome().wasAssistant &&
        !current().outcome().wasFieldDictation && !resultIsPartial && dictationID && front)
        seams().dictionary.beginAutoDictionary(plain, *front, uuidText(*dictationID),
                                               current().record().editLangMain);
}

// ---- endings without a field ----

QString DictationDelivery::preparedSalvageTail(const DictationResult& result) {
    QString tail = DictationMarkers::replace(result.salvageTail);
    // Leading blanks go, a leading line break stays: it is part of what was said.
    qsizetype start = 0;
    while (start < tail.size() && tail.at(start).isSpace() &&
           !chars::isLineBreak(QStringView(tail).mid(start, 1)))
        ++start;
    return tail.mid(start);
}

void DictationDelivery::finishAgentCapture(const DictationResult& result) {
    const std::optional<QString>& audioURL = result.audioFile;
    const QString tail = preparedSalvageTail(result);
    const bool empty = QString(tail).remove(u' ').remove(u'\t').isEmpty();
    if (!empty)
        Q_EMIT agentCaptureText(tail);
    if (audioURL)
        discardRecording(*audioURL);
    emitDeliverySuccess(result.ending, TelemetryEvent::DictationKind::dictation);
}

void DictationDelivery::finishPanelLive(const DictationResult& result, const QString& text) {
    const bool rescued = result.rescued;
    const std::optional<QString>& audioURL = result.audioFile;
    QString delivered = rescued ? text : preparedSalvageTail(result);
    if (!rescued && QString(delivered).remove(u' ').remove(u'\t').isEmpty())
        delivered.clear();
    if (!delivered.isEmpty()) {
        if (!seams().assistant.appendToQuestion(delivered)) {
            Workspace& workspace = fields().workspace();
            std::optional<RunningApplication> front = workspace.frontmostApplication();
            if (front && front->pid == workspace.ownPid())
                front.reset();
            const QString replaced = DictationMarkers::replace(delivered);
            reportNotInserted(replaced, replaced, false, std::nullopt, std::nullopt, result.dictationID,
                              front);
        }
    }
    if (result.textLeftUnprocessed())
        Q_EMIT textLeftUnprocessed();
    seams().assistant.endLiveDictation(true);
    if (audioURL)
        discardRecording(*audioURL);
    emitDeliverySuccess(result.ending, TelemetryEvent::DictationKind::dictation);
}

// ---- history ----

namespace detail_DictationDelivery {

// Whole decimal integers with an optional sign, nothing else (no blanks, no exponent).
inline bool isDecimalInteger(const QString& value) {
    qsizetype i = 0;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-'))
        ++i;
    if (i == value.size())
        return false;
    for (; i < value.size(); ++i)
        if (value[i] < u'0' || value[i] > u'9')
            return false;
    return true;
}

} // namespace detail_DictationDelivery

std::optional<QString> DictationDelivery::microphoneFieldsJSON(const std::optional<DiagFields>& fields) {
    using namespace detail_DictationDelivery;
    if (!fields || fields->empty())
        return std::nullopt;
    static const QStringList textKeys = {QStringLiteral("transport"), QStringLiteral("mic_mfr"),
                                         QStringLiteral("mic_mod")};
    QJsonObject object;
    for (const auto& [key, value] : *fields) {
        if (textKeys.contains(key)) {
            object.insert(key, value);
            continue;
        }
        bool ok = false;
        if (isDecimalInteger(value)) {
            const qint64 n = value.toLongLong(&ok);
            if (ok) {
                object.insert(key, n);
                continue;
            }
        }
        const double d = value.toDouble(&ok);
        // JSON has no form for NaN or infinity: such a value stays the text it was.
        if (ok && std::isfinite(d))
            object.insert(key, d);
        else
            object.insert(key, value);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

double DictationDelivery::recordingDurationSeconds(const DictationResult& result) const {
    if (current().record().recordingDuration)
        return *current().record().recordingDuration;
    if (const auto& timings = result.timings)
        return timings->recordingSeconds;
    return 0;
}

void DictationDelivery::discardRecording(const QString& audioURL) {
    history().audioStore().discardCapture(audioURL);
}

void DictationDelivery::discardDictationRecording(const QString& audioURL,
                                                  const DictationRecording& recording) {
    if (auto offer = recovery_.keptRecordingOffer(); offer && recording.keepForOffer(false, std::move(offer)))
        return;
    discardRecording(audioURL);
}

void DictationDelivery::saveToHistory(const DictationResult& result, const QString& text) {
    const bool rescued = result.rescued;
    const bool resultIsPartial = result.partial;
    const std::optional<QString>& audioURL = result.audioFile;
    // 1.–2. Assistant answers, field dictations, partial results and empty texts leave no entry.
    const bool ownRun = current().outcome().wasAssistant || current().outcome().wasFieldDictation;
    if (ownRun || resultIsPartial || text.trimmed().isEmpty()) {
        if (audioURL) {
            if (ownRun)
                discardRecording(*audioURL);
            else
                discardDictationRecording(*audioURL, result.recording);
        }
        return;
    }

    // 3.
    const bool retain =
        settings().effectiveRetention(current().record().module) != HistoryRetention::immediate;
    bool recordingKept = false;
    // A dictation that ended well keeps nothing: its capture is not asked.
    if (!rescued && !retain && audioURL && (result.endedAbnormally || result.captureFailure))
        if (auto offer = recovery_.keptRecordingOffer())
            recordingKept = result.recording.keepForOffer(false, std::move(offer));

    // 4.
    std::optional<HistoryStore::ShadowCompareRequest> comparison;
    if (current().record().shadowActive && audioURL && !recordingKept)
        comparison = HistoryStore::ShadowCompareRequest{
            *audioURL, current().record().contextKey.value_or(QStringLiteral("default")),
            settings().mainLanguage(), current().record().rescueMultilingual, current().record().shadowTerms};

    // 6. Raw text and enhancement.
    const bool liveRaw = current().outputMode() == DictationOutputMode::direct && !rescued;
    QString raw = current().outcome().rawResult;
    EnhancementLevel enhancement = current().outcome().appliedEnhancement;
    if (liveRaw) {
        if (!result.rawText.isEmpty())
            raw = result.rawText;
        enhancement = result.epochTextCleaned() ? EnhancementLevel::full : EnhancementLevel::none;
    }
    raw = DictationMarkers::replace(raw);

    // 7.–10.
    auto persistence = std::make_shared<PendingWork>();
    const std::optional<QString> generation = history().recovery().generation();
    {
        HistoryHandover handover;
        HistoryStore::DictationInput& in = handover.input;
        in.rawText = raw;
        in.finalText = text;
        in.durationSeconds = recordingDurationSeconds(result);
        in.enhancement = enhancement;
        in.sourceRecording = audioURL;
        // The raw text goes along on its own where the clean-up changed it: a later refinement
        // starts from it.
        if (raw != text)
            in.rawAnchored = raw;
        in.moduleSlug = current().record().module;
        in.multilingualDetected = result.multilingualDetected;
        if (current().record().translationActive)
            in.translationTarget = settings().translationTargetLanguage();
        if (!result.sourceDictationId.isEmpty())
            in.sourceDictationID = result.sourceDictationId;
        in.comparison = comparison;
        in.audioMetrics = microphoneFieldsJSON(session().lastLevelFields());
        // 5.
        if (current().record().fanoutCorrId) {
            in.fanoutCorrId = current().record().fanoutCorrId;
            in.liveProvider = QStringLiteral("stt_a");
        }
        in.createdAt = Scheduler::current().clock().wall();
        in.fromRecovery = rescued;
        if (result.dictationID)
            in.dictationIdentifier = detail_DictationDelivery::uuidText(*result.dictationID);
        handover.rescued = rescued;
        handover.dictationID = result.dictationID;
        // 9. The store checks the age against the retention interval.
        handover.keep = retain;
        auto stored = [persistence](bool ok) { persistence->finish(ok); };
        if (!seams().flow.storeHistoryRecord(handover, stored))
            history().recordDictation(std::move(handover.input), std::move(stored));
    }

    // 11. Recording follow-up.
    if (rescued || retain) {
        if (audioURL) {
            const std::optional<QString> token =
                store().session() ? std::optional(store().session()->token) : std::nullopt;
            Q_EMIT rescuedTextSaved(
                RescuedTextSaved{*audioURL, persistence, token, generation, retain, text});
        }
    } else if (!comparison && !recordingKept && audioURL) {
        discardRecording(*audioURL);
    }

    // 12.
    if (!offerModuleSetup())
        showRetentionNotice(result);
}

// ---- once-per-module hints ----

namespace detail_DictationDelivery {
const QString kWelcomeShown = QStringLiteral("welcomeShown.");
const QString kOfferShown = QStringLiteral("moduleSetupOfferShown.");
const QString kRetentionShown = QStringLiteral("retentionNoticeShown.");
constexpr double kOfferSeconds = 12;
} // namespace detail_DictationDelivery

bool DictationDelivery::offerModuleSetup() {
    using namespace detail_DictationDelivery;
    if (!current().record().module || current().record().isExercise)
        return false;
    const QString slug = *current().record().module;
    const ContentModule* module = ContentModule::find(slug);
    if (!module)
        return false;
    if (defaults().boolValue(kWelcomeShown + slug).value_or(false))
        return false;
    if (defaults().boolValue(kOfferShown + slug).value_or(false))
        return true;
    defaults().setBool(kOfferShown + slug, true);
    QPointer<DictationDelivery> self(this);
    NotificationEvent e =
        NotificationEvent::make(NotificationRootCause::moduleSetupOffer, NotificationSeverity::info,
                                NotificationLifecycle::resolved, NotificationAutoDismiss{kOfferSeconds},
                                module->icon, module->copy.setupOfferMessage, module->copy.setupOfferDetail);
    e.actions = {NotificationAction::make(NotificationAction::Kind::openSettings,
                                          NotificationAction::Style::primary,
                                          QCoreApplication::translate("DictationPipeline", "Einrichten"),
                                          NotificationAction::performingVoid([self, slug] {
                                              if (self)
                                                  self->seams().navigation.showModuleSetup(slug);
                                          }))};
    seams().notices.post(e);
    return true;
}

void DictationDelivery::showRetentionNotice(const DictationResult& result) {
    using namespace detail_DictationDelivery;
    if (!current().record().module || !settings().hasModuleRetentionLimit(*current().record().module))
        return;
    const QString slug = *current().record().module;
    if (defaults().boolValue(kRetentionShown + slug).value_or(false))
        return;
    if (result.noticeMessage)
        return; // the recorder is showing another line; a later dictation tries again
    defaults().setBool(kRetentionShown + slug, true);
    const ContentModule* module = ContentModule::find(slug);
    if (!module)
        return;
    session().setNoticeMessage(
        QCoreApplication::translate("DictationPipeline", "%1 werden begrenzt aufbewahrt – einstellbar unter "
                                                         "Einstellungen → %2.")
            .arg(module->copy.retentionConfirmTitleNoun, module->displayName));
    seams().panels.showRecorder();
    scheduleRecorderHide();
}

} // namespace zv
