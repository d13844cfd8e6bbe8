// The processing stage between the final text and its delivery: the decision what the text is
// (assistant request, edit command, text module, plain dictation) and the work it then needs, an
// assistant answer or the language model's clean-up with the raw text as the fallback.

#include "controller/DictationController.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "fields/Interruption.h"
#include "models/ContentModule.h"
#include "networking/APIClient.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stream/DictationMarkers.h"
#include "text/Characters.h"
#include "text/TriggerMatcher.h"

#include <QLoggingCategory>

namespace zv {

namespace detail_DictationControllerProcessing {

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

} // namespace detail_DictationControllerProcessing

void DictationController::plainProcessingRecord(const QString& text) {
    run.editCommand.reset();
    run.wasAssistant = false;
    run.wasFieldDictation = false;
    run.rawResult = text;
}

std::optional<EditCommandRequest> DictationController::editCommandForText(const QString& text) {
    const auto s = session.lock();
    return resolveEditCommand(text, s ? s->rawFinalText() : QString(), false);
}

bool DictationController::decideProcessing(const QString& text) {
    using Mode = DictationOutputMode;
    if (!settings)
        return false;
    const auto s = session.lock();
    run.demoTriggerMissing = false;
    run.appliedEnhancement = EnhancementLevel::none;

    // The agent capture receives its text unprocessed.
    if (sessionAgentCaptureMode) {
        run.editCommand.reset();
        run.wasFieldDictation = true;
        run.wasAssistant = false;
        run.rawResult = text;
        return false;
    }

    // A rescued text was cleaned up by the rescue; only an assistant request runs again.
    if (s && s->resultIsRescued()) {
        const bool assistantRequest = pendingForcedAssistant || sessionAssistantUpgrade;
        s->setRescueRouteIsAssistant(assistantRequest);
        run.editCommand.reset();
        run.wasAssistant = assistantRequest;
        run.wasFieldDictation = false;
        if (const auto& rescued = s->completedRescueResult()) {
            run.rawResult = rescued->rawText;
            run.appliedEnhancement = rescued->enhancement;
            if (rescued->enhancement == EnhancementLevel::full) {
                run.cleanupWireContext = rescued->cleanupWireContext;
                run.richMarkupText = text;
            } else {
                run.richMarkupText.reset();
            }
        } else {
            run.rawResult = text;
        }
        return assistantRequest;
    }

    const bool assistantFlag = pendingForcedAssistant || sessionAssistantUpgrade;
    bool inField = false;
    switch (sessionOutputMode) {
    case Mode::direct:
        run.editCommand.reset();
        run.wasFieldDictation = false;
        run.rawResult = text;
        run.wasAssistant = directCoordinator && directCoordinator->assistantCollecting;
        return run.wasAssistant;
    case Mode::panelLive:
        run.editCommand.reset();
        run.wasFieldDictation = true;
        run.wasAssistant = false;
        run.rawResult = text;
        return false;
    case Mode::liveCollection:
        inField = false;
        break;
    case Mode::standard:
        inField = seams_.assistant->isAnswerInputFocused();
        break;
    }

    run.textModuleCommand.reset();
    if (!assistantFlag && !inField && !fnDemoUnlocked) {
        if (auto command = matchTextModuleCommand(text, s ? s->rawFinalText() : QString())) {
            run.textModuleCommand = command;
            if (const auto* hit = std::get_if<TextModuleCommandCase::Hit>(&*command)) {
                TextModuleStarter::Request request;
                request.module = hit->module;
                if (sessionTextModuleStop) {
                    request.target = sessionTextModuleStop->target;
                    request.inputBaseline = sessionTextModuleStop->inputBaseline;
                    request.stillValid = sessionTextModuleStop->stillValid;
                } else {
                    if (const auto snapshot = seams_.frontApp->inputSnapshot()) {
                        request.inputBaseline = *snapshot;
                    } else if (const UserInputObserver* observer = UserInputObserver::shared()) {
                        const UserInputObserver::Snapshot now = observer->snapshot();
                        request.inputBaseline = {now.keys, now.clicks, now.generation, now.observing};
                    }
                    request.stillValid = [] { return false; };
                }
                request.dictationID = s ? s->currentDictationID() : std::nullopt;
                run.textModuleRequest = std::move(request);
            }
            plainProcessingRecord(text);
            return false;
        }
    }
    run.editCommand.reset();

    bool processPlain = false;
    if (!assistantFlag) {
        if (inField) {
            if (demoRequiresSelection) {
                run.demoTriggerMissing = true;
                plainProcessingRecord(text);
                return false;
            }
            run.wasAssistant = false;
            run.wasFieldDictation = true;
            run.rawResult = text;
            processPlain = true;
        } else if (!fnDemoUnlocked && sessionOutputMode != Mode::liveCollection &&
                   settings->voiceEditCommands()) {
            const bool overrideOff =
                run.editOverride && run.editOverride->editCommands() == EditCommandsOverride::off;
            if (!overrideOff) {
                if (auto command = editCommandForText(text)) {
                    run.editCommand = command;
                    run.wasAssistant = false;
                    run.wasFieldDictation = false;
                    run.rawResult = text;
                    return false;
                }
            }
        }
    }

    if (!processPlain) {
        if (assistantFlag && inField) {
            run.wasAssistant = true;
            run.wasFieldDictation = true;
            run.rawResult = text;
            return true;
        }
        const QList<TriggerMatcher::Position> positions =
            sessionOutputMode == Mode::liveCollection
                ? QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix}
                : QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix,
                                                  TriggerMatcher::Position::suffix};
        const bool triggered =
            TriggerMatcher::match(text, settings->quickTriggers(), settings->dialogTriggers(), positions)
                .has_value();
        if (demoRequiresSelection && !assistantFlag && !triggered) {
            run.demoTriggerMissing = true;
            plainProcessingRecord(text);
            return false;
        }
        run.wasAssistant = assistantFlag || triggered;
        run.wasFieldDictation = inField;
        run.rawResult = text;
        if (run.wasAssistant)
            return true;
    }

    if (settings->testerUIActive() && settings->enhancementLevel() == EnhancementLevel::none)
        return moduleForcesEnhancement();
    return true;
}

void DictationController::processResult(const QString& text, AssistantSeam::Done done) {
    const auto s = session.lock();
    const std::optional<QUuid> dictationID = s ? s->currentDictationID() : std::nullopt;
    std::shared_ptr<const bool> cancelled = s ? s->processingCancelFlag() : nullptr;
    QPointer<DictationController> self(this);
    auto finish = [self, dictationID, done = std::move(done)](DictationProcessOutcome outcome) {
        // An answer or a failed assistant request put nothing into the field.
        if (self && (std::holds_alternative<ProcessOutcome::Answer>(outcome) ||
                     std::holds_alternative<ProcessOutcome::AssistantFailed>(outcome)))
            self->closeReturnHoldAfterFailedDelivery(dictationID);
        if (done)
            done(std::move(outcome));
    };
    processBody(text, std::move(cancelled), std::move(finish));
}

void DictationController::processBody(QString text, std::shared_ptr<const bool> cancelled,
                                      AssistantSeam::Done done) {
    using namespace detail_DictationControllerProcessing;
    const DictationProcessOutcome raw = ProcessOutcome::Insert{text};
    if (isCancelled(cancelled))
        return done(raw);
    run.richMarkupText.reset();
    if (!store || !store->session())
        return done(raw);
    const QString token = store->session()->token;
    const QStringList quick = settings ? settings->quickTriggers() : QStringList();
    const QStringList dialog = settings ? settings->dialogTriggers() : QStringList();
    const auto s = session.lock();
    const std::optional<QString> moduleSlug =
        run.contextKey && ContentModule::lookup(*run.contextKey) ? run.contextKey : std::nullopt;

    if (pendingForcedAssistant || sessionAssistantUpgrade) {
        QString question = text;
        if (s && s->epochAssistantSuffixStart) {
            const QString committed = s->committedText();
            const QString rest =
                trimBlanksAndBreaks(committed.mid(std::min(*s->epochAssistantSuffixStart, committed.size())));
            if (rest.isEmpty())
                return done(ProcessOutcome::Empty{});
            question = rest;
        } else if (s && run.translationActive && !s->rawFinalText().isEmpty()) {
            question = s->rawFinalText();
        }
        question = DictationMarkers::replace(question);
        return seams_.assistant->respondToRequest(question, token, moduleSlug, std::move(done));
    }

    if (!s || !s->resultIsRescued()) {
        std::optional<QList<TriggerMatcher::Position>> positions;
        if (sessionOutputMode == DictationOutputMode::liveCollection)
            positions = QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix};
        else if (!seams_.assistant->isAnswerInputFocused())
            positions = QList<TriggerMatcher::Position>{TriggerMatcher::Position::prefix,
                                                        TriggerMatcher::Position::suffix};
        const std::optional<TriggerMatch> match =
            positions ? TriggerMatcher::match(text, quick, dialog, *positions) : std::nullopt;
        if (match) {
            // A translated dictation asks in the language it was spoken in.
            QString question = match->strippedText;
            if (s && run.translationActive && !s->rawFinalText().isEmpty())
                question = s->rawFinalText();
            question = DictationMarkers::replace(question);
            if (match->kind == TriggerMatch::Kind::dialog) {
                return seams_.assistant->askInPanel(question, token, moduleSlug, std::move(done));
            }
            if (openAssistantCursorStage(false, true)) {
                seams_.panels->hideRecorder();
                seams_.panels->hideLivePill();
            }
            return seams_.assistant->respondToRequest(question, token, moduleSlug, std::move(done));
        }
    }
    runCleanup(std::move(text), token, std::move(cancelled), std::move(done));
}

void DictationController::runCleanup(QString text, QString token, std::shared_ptr<const bool> cancelled,
                                     AssistantSeam::Done done) {
    using namespace detail_DictationControllerProcessing;
    const DictationProcessOutcome raw = ProcessOutcome::Insert{text};
    const EnhancementLevel level = settings ? settings->effectiveEnhancementLevel() : EnhancementLevel::none;
    const bool compareWithoutTester =
        level == EnhancementLevel::compareB && !(settings && settings->testerUIActive());
    const bool translation = run.translationActive;

    const Framed framed = splitLineBreaks(text);
    if (isBlank(framed.core)) {
        run.richMarkupText.reset();
        run.appliedEnhancement = EnhancementLevel::none;
        return done(raw);
    }

    StyleFlags style;
    if (settings)
        style = settings->styleFlags(run.cleanupContextKey ? run.cleanupContextKey : run.contextKey);
    if (style.dropFinalPeriod && endsWithPeriodReplacement(framed.core, run.rescueReplacements))
        style.dropFinalPeriod = false;

    ZVDiag::shared().count(TelemetryCounter::cleanupAttempt);
    const auto s = session.lock();
    if (s)
        s->markCleanupStarted();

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
    if (run.cleanupWireContext)
        request.context = run.cleanupWireContext;
    else if (settings && settings->cleanupCategory(run.contextKey))
        request.context = settings->cleanupCategory(run.contextKey);
    else
        request.context = run.contextKey;
    if (settings)
        request.mainLanguage = settings->mainLanguage();
    if (s && s->diagActive())
        request.clientReferenceId = s->diagClientRef();
    if (s)
        request.multilingualDetected = s->lastMultilingualDetected();
    request.punctuationMode = run.cleanupPunctuationMode;
    request.zodiMarkers = run.cleanupZodiMarkers;
    request.precedingText = sessionPrecedingContext;
    request.followingText = sessionFollowingContext;
    if (s)
        request.sourceDictationId = s->sourceDictationId();
    request.dropFinalPeriod = style.dropFinalPeriod;
    request.fewerCommas = style.fewerCommas;

    APIClient* client = api ? api : APIClient::shared();
    if (!client) {
        run.appliedEnhancement = EnhancementLevel::none;
        return done(raw);
    }
    QPointer<DictationController> self(this);
    std::weak_ptr<DictationSession> weakSession = session;
    client->cleanupTranscript(request, [self, weakSession, cancelled, framed, text, level, translation,
                                        compareWithoutTester, lowercase = style.lowercase,
                                        done = std::move(done)](APIResult<QString> answer) {
        const DictationProcessOutcome raw = ProcessOutcome::Insert{text};
        if (isCancelled(cancelled) || !self)
            return done(raw);
        DictationController& c = *self;
        const auto s = weakSession.lock();
        if (s)
            s->markCleanupFinished();
        if (!answer) {
            // The service's text is outside input: only a cleaned excerpt reaches the log.
            qCInfo(lcProcessing).noquote()
                << QStringLiteral("LLM-Cleanup fehlgeschlagen: %1 → Rohtext")
                       .arg(DictationController::cleanLogText(answer.error().errorDescription()));
            if (c.reportCleanupFailure)
                c.reportCleanupFailure(answer.error(), text);
            c.run.appliedEnhancement = EnhancementLevel::none;
            return done(raw);
        }
        QString cleaned = *answer;
        if (lowercase || (c.settings && c.settings->testerUIActive() && c.settings->lowercaseOutput()))
            cleaned = cleaned.toLower();
        const QString result = framed.lead + cleaned + framed.trail;
        c.run.pendingDiagPosthocS4 = s && s->diagActive() && s->diagClientRef().has_value();
        if (level == EnhancementLevel::full && !translation && !compareWithoutTester)
            c.run.richMarkupText = result;
        else
            c.run.richMarkupText.reset();
        c.run.appliedEnhancement =
            level == EnhancementLevel::full && translation ? EnhancementLevel::light : level;
        done(ProcessOutcome::Insert{result});
    });
}

} // namespace zv
