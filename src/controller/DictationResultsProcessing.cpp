// The processing stage between the final text and its delivery: the decision what the text is
// (assistant request, edit command, text module, plain dictation) and the work it then needs, an
// assistant answer or the language model's clean-up with the raw text as the fallback.

#include "controller/DictationResults.h"
#include "controller/LiveDictationDriver.h"

#include "controller/FieldAnchoring.h"
#include "controller/ReturnHoldWindow.h"
#include "diagnostics/ZVDiag.h"
#include "fields/Interruption.h"
#include "foundation/Scheduler.h"
#include "models/ContentModule.h"
#include "networking/APIClient.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/Characters.h"
#include "text/DictationMarkers.h"
#include "text/TriggerMatcher.h"

#include <QLoggingCategory>

namespace zv {

namespace detail_DictationResultsProcessing {

Q_LOGGING_CATEGORY(lcProcessing, "at.qelto.zelvan.zodi.ZodiController")

bool isLineBreakAt(const QString& text, qsizetype i) {
    return chars::isLineBreak(QStringView(text).mid(i, 1));
}

// Leading line breaks, the core, trailing line breaks: the clean-up sees only the core, and
// the breaks the user dictated around it come back unchanged.
struct Framed {
    QString lead;
    QString core;
    QString trail;
};

Framed splitLineBreaks(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && isLineBreakAt(text, start))
        ++start;
    qsizetype end = text.size();
    while (end > start && isLineBreakAt(text, end - 1))
        --end;
    return {text.left(start), text.mid(start, end - start), text.mid(end)};
}

bool isBlank(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!chars::isWhitespace(QStringView(text).mid(i, 1)))
            return false;
    return true;
}

QString trimBlanksAndBreaks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && chars::isWhitespace(QStringView(text).mid(start, 1)))
        ++start;
    while (end > start && chars::isWhitespace(QStringView(text).mid(end - 1, 1)))
        --end;
    return text.mid(start, end - start);
}

// A text that ends in the output of one of the user's replacements ending in "." keeps its
// period even when the style drops final periods: the user wrote that period himself.
bool endsWithPeriodReplacement(const QString& text,
                               const std::vector<DictationConfig::WordReplacement>& replacements) {
    const QString normalized = trimBlanksAndBreaks(DictationMarkers::replace(text)).toLower();
    for (const auto& r : replacements) {
        const QString to = trimBlanksAndBreaks(r.to).toLower();
        if (to.endsWith(u'.') && normalized.endsWith(to))
            return true;
    }
    return false;
}

bool isCancelled(const std::shared_ptr<const bool>& flag) {
    return flag && *flag;
}

} // namespace detail_DictationResultsProcessing

void DictationResults::plainProcessingRecord(const QString& text) {
    outcome().editCommand.reset();
    outcome().wasAssistant = false;
    outcome().wasFieldDictation = false;
    outcome().rawResult = text;
}

bool DictationResults::decideProcessing(const DictationResult& result) {
    using Mode = DictationOutputMode;
    const QString& text = result.text;
    outcome().demoTriggerMissing = false;
    outcome().appliedEnhancement = EnhancementLevel::none;

    // The agent capture receives its text unprocessed.
    if (current().agentCapture()) {
        outcome().editCommand.reset();
        outcome().wasFieldDictation = true;
        outcome().wasAssistant = false;
        outcome().rawResult = text;
        return false;
    }

    // A rescued text was cleaned up by the rescue; only an assistant request runs again.
    if (result.rescued) {
        const bool assistantRequest = current().forcedAssistant() || current().assistantUpgrade();
        outcome().editCommand.reset();
        outcome().wasAssistant = assistantRequest;
        outcome().wasFieldDictation = false;
        if (const auto& rescued = result.rescue) {
            outcome().rawResult = rescued->rawText;
            outcome().appliedEnhancement = rescued->enhancement;
            if (rescued->enhancement == EnhancementLevel::full) {
                Q_EMIT cleanupContextRescued(rescued->cleanupWireContext);
                outcome().richMarkupText = text;
            } else {
                outcome().richMarkupText.reset();
            }
        } else {
            outcome().rawResult = text;
        }
        return assistantRequest;
    }

    const bool assistantFlag = current().forcedAssistant() || current().assistantUpgrade();
    bool inField = false;
    switch (current().outputMode()) {
    case Mode::direct:
        outcome().editCommand.reset();
        outcome().wasFieldDictation = false;
        outcome().rawResult = text;
        outcome().wasAssistant = peers_.live.liveCollectsAssistantQuestion();
        return outcome().wasAssistant;
    case Mode::panelLive:
        outcome().editCommand.reset();
        outcome().wasFieldDictation = true;
        outcome().wasAssistant = false;
        outcome().rawResult = text;
        return false;
    case Mode::liveCollection:
        inField = false;
        break;
    case Mode::standard:
        inField = seams().assistant.isAnswerInputFocused();
        break;
    }

    outcome().textModuleCommand.reset();
    if (!assistantFlag && !inField && !runs().fnDemoUnlocked()) {
        if (auto command = peers_.live.finalTextModuleCommand(text, result.rawText)) {
            outcome().textModuleCommand = command;
            if (const auto* hit = std::get_if<TextModuleCommandCase::Hit>(&*command)) {
                TextModuleStarter::Request request;
                request.module = hit->module;
                if (current().textModuleStop()) {
                    request.target = current().textModuleStop()->target;
                    request.inputBaseline = current().textModuleStop()->inputBaseline;
                    request.stillValid = current().textModuleStop()->stillValid;
                } else {
                    if (const auto snapshot = seams().frontApp.inputSnapshot()) {
                        request.inputBaseline = *snapshot;
                    } else if (const UserInputObserver* observer = UserInputObserver::shared()) {
                        const UserInputObserver::Snapshot now = observer->snapshot();
                        request.inputBaseline = {now.keys, now.clicks, now.generation, now.observing};
                    }
                    // Without the stop's gate the module does not start.
                    request.stillValid = std::make_shared<NeverHolds>();
                }
                request.dictationID = result.dictationID;
                outcome().textModuleRequest = std::move(request);
            }
            plainProcessingRecord(text);
            return false;
        }
    }
    outcome().editCommand.reset();

    bool processPlain = false;
    if (!assistantFlag) {
        if (inField) {
            if (runs().demoRequiresSelection()) {
                outcome().demoTriggerMissing = true;
                plainProcessingRecord(text);
                return false;
            }
            outcome().wasAssistant = false;
            outcome().wasFieldDictation = true;
            outcome().rawResult = text;
            processPlain = true;
        } else if (!runs().fnDemoUnlocked() && current().outputMode() != Mode::liveCollection &&
                   settings().voiceEditCommands()) {
            const bool overrideOff =
                current().record().editOverride &&
                current().record().editOverride->editCommands() == EditCommandsOverride::off;
            if (!overrideOff) {
                if (auto command = peers_.live.finalEditCommand(text, result.rawText)) {
                    outcome().editCommand = command;
                    outcome().wasAssistant = false;
                    outcome().wasFieldDictation = false;
                    outcome().rawResult = text;
                    return false;
                }
            }
        }
    }

    if (!processPlain) {
        if (assistantFlag && inField) {
            outcome().wasAssistant = true;
            outcome().wasFieldDictation = true;
            outcome().rawResult = text;
            return true;
        }
        const QList<TriggerMatcher::Position> positions =
            current().outputMode() == Mode::liveCollection
                ? QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix}
                : QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix,
                                                  TriggerMatcher::Position::suffix};
        const bool triggered =
            TriggerMatcher::match(text, settings().quickTriggers(), settings().dialogTriggers(), positions)
                .has_value();
        if (runs().demoRequiresSelection() && !assistantFlag && !triggered) {
            outcome().demoTriggerMissing = true;
            plainProcessingRecord(text);
            return false;
        }
        outcome().wasAssistant = assistantFlag || triggered;
        outcome().wasFieldDictation = inField;
        outcome().rawResult = text;
        if (outcome().wasAssistant)
            return true;
    }

    if (settings().effectiveEnhancementLevel() == EnhancementLevel::none)
        return status().moduleForcesEnhancement();
    return true;
}

void DictationResults::processResult(const DictationResult& result, std::shared_ptr<const bool> cancelled,
                                     AssistantSeam::Done done) {
    const std::optional<QUuid> dictationID = result.dictationID;
    QPointer<DictationResults> self(this);
    auto finish = [self, dictationID, done = std::move(done)](DictationProcessOutcome outcome) {
        // An answer or a failed assistant request put nothing into the field.
        if (self && (std::holds_alternative<ProcessOutcome::Answer>(outcome) ||
                     std::holds_alternative<ProcessOutcome::AssistantFailed>(outcome)))
            self->returnHold_.closeAfterFailedDelivery(dictationID);
        if (done)
            done(std::move(outcome));
    };
    processBody(result, std::move(cancelled), std::move(finish));
}

void DictationResults::processBody(DictationResult result, std::shared_ptr<const bool> cancelled,
                                   AssistantSeam::Done done) {
    using namespace detail_DictationResultsProcessing;
    const QString& text = result.text;
    const DictationProcessOutcome raw = ProcessOutcome::Insert{text};
    if (isCancelled(cancelled))
        return done(raw);
    outcome().richMarkupText.reset();
    if (!store().session())
        return done(raw);
    const QString token = store().session()->token;
    const QStringList quick = settings().quickTriggers();
    const QStringList dialog = settings().dialogTriggers();
    const std::optional<QString> moduleSlug =
        current().record().contextKey && ContentModule::lookup(*current().record().contextKey)
            ? current().record().contextKey
            : std::nullopt;

    if (current().forcedAssistant() || current().assistantUpgrade()) {
        QString question = text;
        if (result.assistantSuffix) {
            const QString rest = trimBlanksAndBreaks(*result.assistantSuffix);
            if (rest.isEmpty())
                return done(ProcessOutcome::Empty{});
            question = rest;
        } else if (current().record().translationActive && !result.rawText.isEmpty()) {
            question = result.rawText;
        }
        question = DictationMarkers::replace(question);
        return seams().assistant.respondToRequest(question, token, moduleSlug, std::move(done));
    }

    if (!result.rescued) {
        std::optional<QList<TriggerMatcher::Position>> positions;
        if (current().outputMode() == DictationOutputMode::liveCollection)
            positions = QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix};
        else if (!seams().assistant.isAnswerInputFocused())
            positions = QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix,
                                                        TriggerMatcher::Position::suffix};
        const std::optional<TriggerMatch> match =
            positions ? TriggerMatcher::match(text, quick, dialog, *positions) : std::nullopt;
        if (match) {
            // A translated dictation asks in the language it was spoken in.
            QString question = match->strippedText;
            if (current().record().translationActive && !result.rawText.isEmpty())
                question = result.rawText;
            question = DictationMarkers::replace(question);
            if (match->kind == TriggerMatch::Kind::dialog) {
                return seams().assistant.askInPanel(question, token, moduleSlug, std::move(done));
            }
            Q_EMIT assistantCursorStageWanted();
            return seams().assistant.respondToRequest(question, token, moduleSlug, std::move(done));
        }
    }
    runCleanup(std::move(result), token, std::move(cancelled), std::move(done));
}

void DictationResults::runCleanup(DictationResult result, QString token,
                                  std::shared_ptr<const bool> cancelled, AssistantSeam::Done done) {
    using namespace detail_DictationResultsProcessing;
    const QString text = result.text;
    const DictationProcessOutcome raw = ProcessOutcome::Insert{text};
    const EnhancementLevel level = settings().effectiveEnhancementLevel();
    const bool compareWithoutTester = level == EnhancementLevel::compareB && !settings().testerUIActive();
    const bool translation = current().record().translationActive;

    const Framed framed = splitLineBreaks(text);
    if (isBlank(framed.core)) {
        outcome().richMarkupText.reset();
        outcome().appliedEnhancement = EnhancementLevel::none;
        return done(raw);
    }

    StyleFlags style =
        settings().styleFlags(current().record().cleanupContextKey ? current().record().cleanupContextKey
                                                                   : current().record().contextKey);
    if (style.dropFinalPeriod &&
        endsWithPeriodReplacement(framed.core, current().record().rescueReplacements))
        style.dropFinalPeriod = false;

    ZVDiag::shared().count(TelemetryCounter::cleanupAttempt);
    if (state_.processing && !state_.processing->cleanupStartedAt)
        state_.processing->cleanupStartedAt = Scheduler::current().wallNow();

    QString mode = QStringLiteral("default");
    if (!compareWithoutTester && !(level == EnhancementLevel::full && translation)) {
        if (level == EnhancementLevel::compareB)
            mode = QStringLiteral("minimal");
        else if (level == EnhancementLevel::full)
            mode = QStringLiteral("full");
    }

    CleanupRequest request;
    request.transcript = framed.core;
    request.token = token;
    request.promptID = mode;
    if (current().record().cleanupWireContext)
        request.context = current().record().cleanupWireContext;
    else if (settings().cleanupCategory(current().record().contextKey))
        request.context = settings().cleanupCategory(current().record().contextKey);
    else
        request.context = current().record().contextKey;
    request.mainLanguage = settings().mainLanguage();
    if (result.diagClientRef)
        request.clientReferenceId = result.diagClientRef;
    request.multilingualDetected = result.multilingualDetected;
    request.punctuationMode = current().record().cleanupPunctuationMode;
    request.zodiMarkers = current().record().cleanupZodiMarkers;
    request.precedingText = current().precedingContext();
    request.followingText = current().followingContext();
    request.sourceDictationId = result.sourceDictationId;
    request.dropFinalPeriod = style.dropFinalPeriod;
    request.fewerCommas = style.fewerCommas;

    QPointer<DictationResults> self(this);
    const bool posthoc = result.diagClientRef.has_value();
    collaborators().api.cleanupTranscript(
        request, [self, cancelled, framed, text, level, translation, compareWithoutTester, posthoc,
                  lowercase = style.lowercase, done = std::move(done)](APIResult<QString> answer) {
            const DictationProcessOutcome raw = ProcessOutcome::Insert{text};
            if (isCancelled(cancelled) || !self)
                return done(raw);
            DictationResults& c = *self;
            if (auto& p = c.state_.processing; p && p->cleanupStartedAt && !p->cleanupFinishedAt)
                p->cleanupFinishedAt = Scheduler::current().wallNow();
            if (!answer) {
                // The service's text is outside input: only a cleaned excerpt reaches the log.
                qCInfo(lcProcessing).noquote()
                    << QStringLiteral("LLM-Cleanup fehlgeschlagen: %1 → Rohtext")
                           .arg(FieldAnchoring::cleanLogText(answer.error().errorDescription()));
                Q_EMIT c.processingFailed(answer.error(), text);
                c.outcome().appliedEnhancement = EnhancementLevel::none;
                return done(raw);
            }
            QString cleaned = *answer;
            if (lowercase || c.settings().effectiveLowercaseOutput())
                cleaned = cleaned.toLower();
            const QString result = framed.lead + cleaned + framed.trail;
            c.outcome().pendingDiagPosthocS4 = posthoc;
            if (level == EnhancementLevel::full && !translation && !compareWithoutTester)
                c.outcome().richMarkupText = result;
            else
                c.outcome().richMarkupText.reset();
            c.outcome().appliedEnhancement =
                level == EnhancementLevel::full && translation ? EnhancementLevel::light : level;
            done(ProcessOutcome::Insert{result});
        });
}

} // namespace zv
