// The start of a dictation: a fresh run, the target and context, the stream configuration, the
// output mode, the start tone and the session start. All checks of permissions and network happen
// before; the start itself refuses only for an own input panel and a closed lid.

#include "controller/AdmissionStage.h"

#include "controller/AgentVoiceCapture.h"
#include "controller/DictationSounds.h"
#include "controller/LiveDictationDriver.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldAnchor.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "session/DictationSession.h"
#include "session/DictationStartAdjustments.h"

#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "fields/StartField.h"
#include "foundation/Scheduler.h"
#include "models/ContentModule.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_AdmissionStageStart {

constexpr Duration kStartReadBudget = std::chrono::milliseconds(150);
constexpr double kToneEndMargin = 0.09;

inline bool forcesLiveStyle(const std::optional<QString>& slug) {
    if (!slug)
        return false;
    const ContentModule* module = ContentModule::find(*slug);
    return module && module->forcesLiveStyle;
}

inline void logDiag(DiagCategory category, const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(category, event, fields);
}

} // namespace detail_AdmissionStageStart

void AdmissionStage::refuseStart(const RejectCallback& reject, Rejection why) {
    if (reject)
        reject(why);
    refuseTrigger();
}

void AdmissionStage::startDictation(bool forcedAssistant, bool forcedTranslation,
                                    std::optional<QString> contextKey, bool hardwareTriggered,
                                    RejectCallback reject, bool agentCapture, bool startWhileRescuing) {
    using namespace detail_AdmissionStageStart;
    using Phase = DictationSession::Phase;

    // A. Guards. A start that ends here after the admission let it through still releases the
    // key monitor's recording, so no recording is left that nothing will ever stop.
    DictationSession& s = session();
    if (!store().session()) {
        refuseTrigger();
        return;
    }
    const QString token = store().session()->token;
    const bool rescuing = startWhileRescuing && context().published().effectivePhase() == Phase::rescuing;
    if (context().published().phase() != Phase::idle && !rescuing) {
        refuseTrigger();
        return;
    }
    if (isOwnInputPanelVisible()) {
        refuseStart(reject, Rejection::panel);
        return;
    }
    std::optional<QString> inputDevice;
    if (const std::optional<MicrophonePick> pick = resolveStartMicrophone(hardwareTriggered)) {
        if (pick->blocked) {
            refuseStart(reject, Rejection::clamshell);
            return;
        }
        inputDevice = pick->deviceUID;
    }
    if (startWhileRescuing) {
        s.yieldRescueForNewDictation();
        if (context().published().phase() != Phase::idle) {
            refuseTrigger();
            return;
        }
    }
    if (agentCapture) {
        if (!agentCapture_.adoptPending()) {
            refuseTrigger();
            return;
        }
        agentCapture_.markRunning();
    } else {
        agentCapture_.end();
    }

    // B. New run and per-dictation reset.
    live_.cancelLiveCoordinators();
    writes_.beginRun();
    writes_.nextRunSerial(); // what the last run found out about its field is not this one's
    writes_.nextClickInsertionGeneration();
    if (current().outputMode() == DictationOutputMode::liveCollection)
        writes_.setOutputMode(DictationOutputMode::standard);
    const StartKind kind = takeStartKind(forcedAssistant, forcedTranslation, agentCapture);
    const bool assistant = kind.assistant;
    const bool translation = kind.translation;
    writes_.setAssistantUpgrade(false);
    state_.stoppedByHoldKey = false;
    writes_.setAssistantStage(false);
    writes_.setCursorStage(false);
    seams().notices.resolveKind(QStringLiteral("permissionMissing/microphone"));
    writes_.setForcedAssistant(assistant);
    state_.forcedTranslation = translation;
    std::optional<QString> practice;
    if (!agentCapture)
        practice = activePracticeModuleSlug();
    writes_.record().practiceModule = practice;
    writes_.record().isExercise =
        practice.has_value() || runs().fnDemoUnlocked() || runs().demoRequiresSelection();
    writes_.record().isOnboardingDemo = runs().fnDemoUnlocked() || runs().demoRequiresSelection();

    // C. Target and context.
    const std::optional<AnchorOrder> order = prepareAnchorOrder(assistant, agentCapture, practice);
    writes_.setAnchorTransport(order ? order->transport : AnchorTransport::unavailable);
    writes_.setAnchorPID(std::nullopt);
    if (order && order->anchor)
        writes_.setAnchorPID(static_cast<std::int32_t>(order->anchor->app().pid));
    if (order && order->anchor)
        contextKey = resolveContextKey(order->anchor);
    const QString keyModuleSlug = DictationConfig::resolveModuleContext(settings(), contextKey, practice);
    const ContentModule* keyModule = ContentModule::lookup(keyModuleSlug);
    const bool keyForcesLive = keyModule && keyModule->forcesLiveStyle;
    const bool directOutput = settings().directOutput();
    writes_.setEditOverride(std::nullopt);
    if (settings().voiceEditCommandsEnabled(keyForcesLive) || directOutput || keyForcesLive) {
        std::optional<EditTarget>& editContext = writes_.record().editContext;
        if (order && order->anchor)
            editContext = EditTarget{order->anchor->app().bundleId, order->anchor->host()};
        else if (const auto front = seams().frontApp.frontmostOther())
            editContext = EditTarget{front->bundleId, seams().frontApp.pageHost(*front)};
        if (editContext && editContext->bundleId && editContext->bundleId->isEmpty())
            editContext->bundleId.reset();
        if (editContext && editContext->bundleId)
            writes_.record().editOverride =
                seams().frontApp.editOverride(*editContext->bundleId, editContext->host);
        writes_.setEditOverride(current().record().editOverride);
    }
    const bool liveAllowed =
        !current().record().editOverride || current().record().editOverride->permitsDirectInsert();

    // D. Start-field binding.
    const bool answerFocused = seams().assistant.isAnswerInputFocused();
    const bool ownPanel = isOwnInputPanelVisible();
    std::optional<InsertionTarget> target;
    std::optional<StartFieldBinding> binding;
    bool wanted = false;
    if (directOutput || keyForcesLive || order) {
        if (forcedAssistant || runs().fnDemoUnlocked() || answerFocused || agentCapture)
            wanted = false;
        else
            wanted = liveAllowed || keyForcesLive || order.has_value();
        if (order && order->anchor) {
            binding = StartFieldBinding{order->anchor->field(), order->anchor->page(), order->baseline};
        } else if (wanted) {
            FieldTextAccessor* fa = &fields();
            target = fa->snapshotRead<std::optional<InsertionTarget>>(kStartReadBudget, [fa] {
                           return captureEditableTarget(*fa);
                       }).value_or(std::nullopt);
            if (target) {
                const Duration t0 = Scheduler::current().uptime();
                binding =
                    fa->snapshotRead<std::optional<StartFieldBinding>>(kStartReadBudget, [fa, t = *target] {
                          return captureStartFieldBinding(*fa, t);
                      }).value_or(std::nullopt);
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().uptime() - t0)
                        .count();
                logDiag(DiagCategory::insert, QStringLiteral("start_field_bind"),
                        {{QStringLiteral("ok"), binding ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("ms"), QString::number(ms)}});
            }
        }
    }
    bindTextModuleTarget(order ? order->anchor : nullptr, target, binding);
    const bool noStartField = wanted && !target && !(order && order->anchor);

    // E. Context and module of the run.
    std::optional<QString> category;
    if (!answerFocused && !ownPanel && !(noStartField && !keyModule))
        category = settings().wireCategory(contextKey, binding && target && target->singleLine);
    writes_.record().contextKey = agentCapture
                                      ? QStringLiteral("default")
                                      : DictationConfig::resolveModuleContext(settings(), category, practice);
    applyCleanupContext(current().record().contextKey);
    if (const ContentModule* module = ContentModule::lookup(*current().record().contextKey))
        writes_.record().module = module->slug;
    writes_.record().hardwareTriggered = hardwareTriggered;
    writes_.setHotkeyToken(state_.pendingKeyboardToken);
    if (!current().hotkeyToken())
        writes_.setHotkeyToken(hotkey().recordingToken());
    state_.keyboardToken = state_.pendingKeyboardToken;
    writes_.record().shadowActive =
        settings().testerUIActive() && settings().testerShadowCompare() && !assistant &&
        settings().effectiveRetention(current().record().module) != HistoryRetention::immediate;
    sounds_.cancelOtherAudioResume();
    sounds_.cancelEndTone();
    const bool runForcesLive = forcesLiveStyle(current().record().module);
    const bool commandsRequested = settings().voiceEditCommandsEnabled(runForcesLive) && !noStartField;

    // F. Stream configuration and field context.
    DictationConfig::Inputs inputs = seams().frontApp.dictationInputs().value_or(DictationConfig::Inputs{});
    const ContentModule* runModule =
        current().record().module ? ContentModule::find(*current().record().module) : nullptr;
    inputs.appCategory = category;
    inputs.explicitModule = practice;
    inputs.commandsActive = commandsRequested;
    inputs.styleForced = runModule && (runModule->forcesEnhancement || runModule->forcesLiveStyle);
    inputs.translationOverride = translation ? std::optional<bool>(true) : std::nullopt;
    if (!seams().textModules.ready())
        inputs.textModuleNames.reset();
    DictationConfig config = DictationConfig::makeForDictation(settings(), inputs);
    const bool ownInput = forcedAssistant || answerFocused || ownPanel || agentCapture;
    const DictationStartAdjustments adjustments{.agentCapture = agentCapture,
                                                .forcedAssistant = assistant,
                                                .ownInput = ownInput,
                                                .usesOpusUplink = account().usesOpusUplink()};
    adjustments.applyPurpose(config);
    // The watch of the previous dictation's field ends before this one touches a field.
    if ((!order || order->transport != AnchorTransport::web) && settings().autoDictionaryLearning())
        if (fields().ax().isProcessTrusted())
            seams().dictionary.closeObservation(QStringLiteral("next_dictation"));
    captureFieldContext(config, order, ownInput, noStartField);
    writes_.record().translationActive =
        config.targetLanguage.has_value() && !config.targetLanguage->isEmpty();
    writes_.record().editLangMain = config.language.main;
    writes_.record().editLangAdditional = config.language.additional;
    const bool pausedByVertical = (translation || settings().translationEnabled()) &&
                                  current().record().module && !current().record().translationActive &&
                                  !ownInput;
    s.setTranslationPaused(pausedByVertical);
    s.setAnchorLabel(order && order->anchor ? std::optional(order->anchor->label()) : std::nullopt);
    writes_.record().fanoutCorrId =
        current().record().shadowActive
            ? std::optional(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
            : std::nullopt;
    config.shadowCorrelationId = current().record().fanoutCorrId;
    if (current().record().shadowActive) {
        writes_.record().shadowTerms = config.dictionary;
        for (const auto& r : config.wordReplacements)
            writes_.record().shadowTerms << r.to;
    }

    // G. Output mode.
    live_.resetPanelLiveDelivered();
    const bool offLive = (!directOutput && !runForcesLive && !keyForcesLive && !order) || assistant ||
                         runs().fnDemoUnlocked() || answerFocused ||
                         (!liveAllowed && !keyForcesLive && !order);
    if (offLive) {
        writes_.setOutputMode(answerFocused && !assistant && !runs().fnDemoUnlocked() &&
                                      !current().agentCapture()
                                  ? DictationOutputMode::panelLive
                                  : DictationOutputMode::standard);
    } else if (agentCapture) {
        writes_.setOutputMode(DictationOutputMode::standard);
    } else {
        writes_.setOutputMode(noStartField ? DictationOutputMode::liveCollection
                                           : DictationOutputMode::direct);
        logDiag(
            DiagCategory::dictation, QStringLiteral("live_start_target"),
            {{QStringLiteral("writable"), noStartField ? QStringLiteral("0") : QStringLiteral("1")},
             {QStringLiteral("path"), noStartField ? QStringLiteral("collect") : QStringLiteral("live")}});
    }
    if (current().outputMode() == DictationOutputMode::liveCollection) {
        config.precedingContext.reset();
        config.followingContext.reset();
        writes_.setPrecedingContext(std::nullopt);
        writes_.setFollowingContext(std::nullopt);
    }

    // H. Indicator, start tone and other audio.
    Q_EMIT recordingShown(assistant);
    sounds_.cancelOtherAudioResume();
    seams().audio.healPendingUnmutes(QStringLiteral("start"));
    const bool muted = seams().audio.outputMuteInForce();
    const bool silence = (settings().pauseOtherAudioWhileDictating() || current().agentCapture()) &&
                         (muted || (seams().audio.otherAudioCanBeSilenced()));
    const bool wireless = seams().audio.isDefaultOutputWireless();
    bool toneNow = false;
    if (settings().dictationStartSound())
        // An agent's wireless output wakes for the tone only while the reader-aloud keeps it open
        // and it still runs.
        toneNow = agentCapture && wireless
                      ? agentCapture_.wirelessOutputOpen() && seams().audio.isDefaultOutputRunning()
                      : !wireless;
    if (muted && (!silence || toneNow))
        seams().audio.restoreOutput();
    std::optional<Duration> toneEnd;
    bool tonePlayed = false;
    if (toneNow) {
        if (const std::optional<double> duration = seams().audio.playStartTone()) {
            tonePlayed = true;
            toneEnd = Scheduler::current().uptime() + fromSeconds(*duration + kToneEndMargin);
        }
    }
    const bool readyTone = settings().dictationStartSound() && !tonePlayed && wireless && !silence;
    sounds_.armReadyTone(readyTone);
    writes_.record().startToneAudible = tonePlayed || readyTone;
    if (settings().dictationStartSound())
        logDiag(DiagCategory::audio, QStringLiteral("start_tone"),
                {{QStringLiteral("played"), tonePlayed ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("out"), seams().audio.outputRouteLabel()},
                 {QStringLiteral("mute"), !silence     ? QStringLiteral("none")
                                          : tonePlayed ? QStringLiteral("after_tone")
                                                       : QStringLiteral("before_capture")}});

    // I. Session start.
    editExecutor().clearLiveMutationGuard();
    writes_.record().commandsActive = false;
    const std::shared_ptr<DirectDictationCoordinator> coordinator =
        current().outputMode() == DictationOutputMode::direct
            ? liveSetUp_.setUpDirectCoordinator(commandsRequested, order, target)
            : nullptr;
    liveSetUp_.configureStreamMode(config);
    if (settings().testerUIActive() && settings().testerKeepEngineMarks())
        config.keepEngineMarks = true;
    writes_.record().takeParameters(config);
    config.sourceDictationId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    adjustments.applyUplink(config);
    Q_EMIT streamConfigured(config, current().record().module, current().record().contextKey);

    DictationSession::StartRequest request;
    request.token = token;
    request.inputDevice = inputDevice;
    request.record = !assistant && !agentCapture;
    request.userId =
        store().session() ? std::optional<std::int64_t>(store().session()->profile.id) : std::nullopt;
    request.direct = deliversLive(current().outputMode()) || agentCapture;
    request.toneEndUptime = toneEnd;
    // The session says when other audio is to go quiet.
    request.silenceOtherAudio = silence;
    QObject::connect(&s, &DictationSession::otherAudioSilenceDue, this,
                     &AdmissionStage::silenceOtherAudioIfWanted, Qt::UniqueConnection);
    request.captureDuringTone = silence && tonePlayed && seams().audio.captureOrderKnown(inputDevice);
    request.measured = !ownInput && !runs().fnDemoUnlocked() && !runs().demoRequiresSelection();
    s.setRawDumpEnabled(settings().testerUIActive() &&
                        settings().effectiveRetention(current().record().module) !=
                            HistoryRetention::immediate);
    request.sourceDictationId = *config.sourceDictationId;
    if (hardwareTriggered)
        request.deviceTrigger = state_.hardwareStartTrigger;
    request.config = std::move(config);
    s.start(std::move(request));
    writes_.setDictationID(s.currentDictationID());
    writes_.record().inputDeviceUID = inputDevice;

    // J. Live delivery.
    if (coordinator) {
        const std::optional<QUuid>& uuid = current().dictationID();
        const std::optional<QString> dictationID =
            uuid ? std::optional(uuid->toString(QUuid::WithoutBraces)) : std::nullopt;
        if (order && order->transport != AnchorTransport::paste)
            liveSetUp_.configureAnchoredWebDelivery(coordinator, dictationID, *order);
        else
            liveSetUp_.configureLiveDelivery(
                coordinator, dictationID, binding,
                order && order->transport == AnchorTransport::paste ? order->anchor : nullptr);
    }
}

} // namespace zv
