// Single commands from the status menu, dictation devices and the secondary keys (quick
// dictionary, assistant, translation, agent). Each decides from the session's phase what to do;
// none of them waits.

#include "controller/AdmissionStage.h"

#include "base/ReferenceDate.h"
#include "controller/AgentVoiceCapture.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"

#include <algorithm>

namespace zv {

namespace detail_AdmissionStageTriggers {

using Phase = DictationSession::Phase;
constexpr double kUpgradeWindowSeconds = 1.5;
constexpr double kYoungDictationSeconds = 1.5;
constexpr double kTranslationRestartSeconds = 10.0;

double wallSeconds() {
    const auto wall = Scheduler::current().clock().wall();
    return std::chrono::duration<double>(wall.time_since_epoch()).count();
}

} // namespace detail_AdmissionStageTriggers

AdmissionStage::AdmissionStage(const ControllerContext& context, DictationRuns& runs,
                               AnchoredField& anchoring, LiveDictationDriver& live, LiveSetUpSteps& liveSetUp,
                               DictationSounds& sounds, AgentVoiceCapture& agentCapture,
                               AdmissionPipeline& pipeline)
    : ControllerPart(context, runs), anchoring_(anchoring), live_(live), liveSetUp_(liveSetUp),
      sounds_(sounds), agentCapture_(agentCapture), pipeline_(pipeline), writes_(runs) {}

AdmissionStage::~AdmissionStage() {
    invalidateMaxDuration();
}

bool AdmissionStage::translationRestartPending() const {
    return current().translationRestartPending();
}

void AdmissionStage::toggle() {
    using namespace detail_AdmissionStageTriggers;
    DictationSession& s = session();
    switch (context().published().effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing:
        beginDictation(false, {});
        return;
    case Phase::connecting:
        abortConnectingStart(s);
        return;
    case Phase::recording:
        if (context().published().phase() == Phase::recording || captureUnderway(s))
            stop([&s] { s.stop(); });
        return;
    case Phase::finalizing:
        s.cutTailShort();
        return;
    case Phase::refining:
    case Phase::assisting:
    case Phase::cancelling:
        return;
    }
}

void AdmissionStage::deviceRecordPressed(std::optional<DictationDeviceProduct> product,
                                         RejectCallback answer) {
    if (!context().signedIn()) {
        if (answer)
            answer(Rejection::signedOut);
        return;
    }
    if (!onboardingAllows()) {
        if (answer)
            answer(Rejection::panel);
        return;
    }
    writes_.setHardwareStartProduct(product);
    if (!runs().needsAccessibility()) {
        beginDictation(true, std::move(answer));
        return;
    }
    runStartChecks(true, {}, StartCheckMember::devicePressWithoutAccessibility, std::nullopt);
    if (answer)
        answer(Rejection::noAx);
}

bool AdmissionStage::deviceAssistantPressed(std::optional<DictationDeviceProduct> product,
                                            RejectCallback answer) {
    using namespace detail_AdmissionStageTriggers;
    const auto refuse = [&](Rejection why) {
        if (answer)
            answer(why);
        return false;
    };
    DictationSession& s = session();
    if (!context().signedIn())
        return refuse(Rejection::signedOut);
    if (!onboardingAllows())
        return refuse(Rejection::panel);
    agentCapture_.displace();
    const bool alreadyAssistant = current().forcedAssistant() || current().assistantUpgrade();
    switch (context().published().effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing: {
        if (isOwnInputPanelVisible())
            return refuse(Rejection::panel);
        state_.chords.assistantUpgradeWindowUntil =
            detail_AdmissionStageTriggers::wallSeconds() + kUpgradeWindowSeconds;
        writes_.setHardwareStartProduct(product);
        // A refusal reaches the device; the start's own "handled" answer does not.
        RejectCallback forward = [answer](std::optional<Rejection> why) {
            if (why && answer)
                answer(why);
        };
        runStartChecks(false, std::move(forward), StartCheckMember::deviceAssistant, std::nullopt);
        return false;
    }
    case Phase::connecting:
        if (!alreadyAssistant)
            return pipeline_.upgradeToAssistant();
        endRepeatedPressWhileConnecting();
        return false;
    case Phase::recording:
        if (alreadyAssistant) {
            s.stop();
            return false;
        }
        return pipeline_.upgradeToAssistant();
    default:
        return refuse(Rejection::busy);
    }
}

void AdmissionStage::showQuickDictionaryFromKey() {
    if (status().isIdle())
        seams().forms.showQuickDictionary();
}

void AdmissionStage::handleAssistantTrigger() {
    using namespace detail_AdmissionStageTriggers;
    const auto refuse = [this] { hotkey().resolveChordOwnership(false, std::nullopt, false); };
    const auto accept = [this](std::int64_t griff) { hotkey().resolveChordOwnership(true, griff, false); };
    DictationSession& s = session();
    if (!context().signedIn())
        return refuse();
    agentCapture_.displace();
    const bool alreadyAssistant = current().forcedAssistant() || current().assistantUpgrade();
    const auto upgrade = [&] {
        if (!pipeline_.upgradeToAssistant())
            return refuse();
        state_.chords.sessionGriff = ++state_.chords.griffCounter;
        accept(*state_.chords.sessionGriff);
    };
    switch (context().published().effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing: {
        if (isOwnInputPanelVisible())
            return refuse();
        if (current().translationRestart()) {
            if (current().translationRestart()->task)
                current().translationRestart()->task->cancel();
            writes_.setTranslationRestart(std::nullopt);
            dropPendingTranslationChord();
        }
        state_.chords.assistantUpgradeWindowUntil =
            detail_AdmissionStageTriggers::wallSeconds() + kUpgradeWindowSeconds;
        const std::int64_t griff = ++state_.chords.griffCounter;
        state_.chords.pendingGriff = PendingGriff{griff, false};
        accept(griff);
        runStartChecks(false, {}, StartCheckMember::assistantKey, resolveContextKey());
        return;
    }
    case Phase::connecting:
        if (!alreadyAssistant)
            return upgrade();
        endRepeatedPressWhileConnecting();
        return refuse();
    case Phase::recording:
        if (alreadyAssistant) {
            s.stop();
            return refuse();
        }
        return upgrade();
    default:
        return refuse();
    }
}

void AdmissionStage::handleTranslationTrigger() {
    using namespace detail_AdmissionStageTriggers;
    const auto refuse = [this] { hotkey().resolveChordOwnership(false, std::nullopt, true); };
    const auto acceptNew = [this] {
        const std::int64_t griff = ++state_.chords.griffCounter;
        state_.chords.pendingGriff = PendingGriff{griff, true};
        hotkey().resolveChordOwnership(true, griff, true);
    };
    DictationSession& s = session();
    if (!context().signedIn())
        return refuse();
    if (translationRestartPending()) {
        endTranslationRestart();
        return refuse();
    }
    agentCapture_.displace();
    const bool translating = state_.forcedTranslation || current().record().translationActive;
    const Phase effective = context().published().effectivePhase();
    if (effective == Phase::idle || effective == Phase::rescuing) {
        if (isOwnInputPanelVisible())
            return refuse();
        state_.chords.translationUpgradeWindowUntil =
            detail_AdmissionStageTriggers::wallSeconds() + kUpgradeWindowSeconds;
        acceptNew();
        runStartChecks(true, {}, StartCheckMember::translationKey, resolveContextKey());
        return;
    }
    if (effective != Phase::connecting && effective != Phase::recording)
        return refuse();
    if (translating) {
        if (context().published().phase() == Phase::recording || captureUnderway(s)) {
            stop([&s] { s.stop(); });
        } else if (context().published().phase() == Phase::connecting) {
            context().published().cancel(TelemetryEvent::AbortSource::repress, false);
            seams().panels.hideRecorder();
        }
        return refuse();
    }
    if (context().published().phase() != Phase::connecting) {
        const bool young = current().record().recordingStartedAt &&
                           toSeconds(Scheduler::current().clock().wall() -
                                     *current().record().recordingStartedAt) < kYoungDictationSeconds;
        if (!young)
            return refuse();
    }
    if (current().forcedAssistant() || current().assistantUpgrade() ||
        current().outputMode() == DictationOutputMode::panelLive ||
        current().outputMode() == DictationOutputMode::direct || (seams().assistant.isAnswerInputFocused()) ||
        (isOwnInputPanelVisible()))
        return refuse();
    // In absolute time, as the pending check reads it.
    writes_.setTranslationRestart(TranslationRestart{
        secondsSinceReferenceDate(Scheduler::current().wallNow()) + kTranslationRestartSeconds,
        current().hotkeyToken(), std::nullopt});
    acceptNew();
    state_.chords.restartGriff = state_.chords.pendingGriff->id;
    context().published().cancel(TelemetryEvent::AbortSource::translate, false);
    seams().panels.hideRecorder();
}

void AdmissionStage::handleTranslationChordBroken() {
    using namespace detail_AdmissionStageTriggers;
    state_.chords.translationUpgradeWindowUntil = 0;
    if (translationRestartPending()) {
        const bool hadTask = current().translationRestart()->task.has_value();
        if (hadTask)
            current().translationRestart()->task->cancel();
        const std::optional<std::int64_t> token = current().translationRestart()->token;
        writes_.setTranslationRestart(std::nullopt);
        dropPendingTranslationChord();
        if (hadTask)
            hotkey().noteExternalEnd(token);
        return;
    }
    if (!state_.forcedTranslation)
        return;
    const bool young = current().record().recordingStartedAt &&
                       toSeconds(Scheduler::current().clock().wall() -
                                 *current().record().recordingStartedAt) < kYoungDictationSeconds;
    if (context().published().phase() == Phase::connecting ||
        (context().published().phase() == Phase::recording && young)) {
        context().published().cancel(TelemetryEvent::AbortSource::translate, false);
        seams().panels.hideRecorder();
    }
}

void AdmissionStage::handleChordHeldRelease(const ChordHoldRelease::Release& release) {
    using namespace detail_AdmissionStageTriggers;
    DictationSession& s = session();
    if (release.griff && release.griff == state_.chords.restartGriff) {
        // The dictation key held since before the restart was let go: it ends the press as any
        // release of a held dictation does, whether the restart is still waiting for the
        // cancelled dictation to end, its translation still connects or already records. The key
        // monitor, which kept the press for the chord, hears that it ended.
        state_.chords.restartGriff.reset();
        if (state_.chords.sessionGriff == release.griff)
            state_.chords.sessionGriff.reset();
        handleHoldKeyRelease(true);
        hotkey().noteExternalEnd(current().hotkeyToken());
        return;
    }
    const bool assistant = current().forcedAssistant() || current().assistantUpgrade();
    const bool gripMatch =
        release.griff && state_.chords.sessionGriff && *release.griff == *state_.chords.sessionGriff;
    const bool live = context().published().phase() == Phase::recording || captureUnderway(s);
    const bool counts = live && gripMatch && (assistant || state_.forcedTranslation);
    if (!counts)
        return;
    const std::vector<double> times = sessionSpeechProgressTimes();
    const bool spoke = std::any_of(times.begin(), times.end(), [&](double t) {
        return t >= release.pressedAt && t <= release.releasedAt;
    });
    if (!spoke)
        return;
    state_.chords.sessionGriff.reset();
    if (assistant)
        s.stop();
    else if (context().published().phase() == Phase::recording || captureUnderway(s))
        stop([&s] { s.stop(); });
    hotkey().noteExternalEnd(current().hotkeyToken());
}

std::vector<double> AdmissionStage::sessionSpeechProgressTimes() const {
    return session().speechProgressTimes();
}

void AdmissionStage::openAgentPanelFromKey() {
    seams().agentMode.openPanel();
}

AdmissionStage::StartKind AdmissionStage::takeStartKind(bool forcedAssistant, bool forcedTranslation,
                                                        bool agentCapture) {
    const double now = detail_AdmissionStageTriggers::wallSeconds();
    StartKind kind;
    kind.assistant = forcedAssistant || now < state_.chords.assistantUpgradeWindowUntil;
    state_.chords.assistantUpgradeWindowUntil = 0;
    kind.translation =
        (forcedTranslation || now < state_.chords.translationUpgradeWindowUntil) && !kind.assistant;
    state_.chords.translationUpgradeWindowUntil = 0;
    if (agentCapture)
        kind.assistant = kind.translation = false;
    if (state_.chords.pendingGriff &&
        (state_.chords.pendingGriff->translation ? kind.translation : kind.assistant))
        state_.chords.sessionGriff = state_.chords.pendingGriff->id;
    else
        state_.chords.sessionGriff.reset();
    state_.chords.pendingGriff.reset();
    // Only the restart's own translation goes on with its held press.
    if (state_.chords.restartGriff != state_.chords.sessionGriff)
        state_.chords.restartGriff.reset();
    return kind;
}

void AdmissionStage::clearPendingChords() {
    state_.chords.assistantUpgradeWindowUntil = 0;
    state_.chords.translationUpgradeWindowUntil = 0;
    state_.chords.pendingGriff.reset();
    state_.chords.restartGriff.reset();
}

void AdmissionStage::dropPendingTranslationChord() {
    if (state_.chords.pendingGriff && state_.chords.pendingGriff->translation)
        state_.chords.pendingGriff.reset();
    state_.chords.restartGriff.reset();
}

void AdmissionStage::endTranslationRestart() {
    std::optional<TranslationRestart> restart = current().translationRestart();
    writes_.setTranslationRestart(std::nullopt);
    if (!restart)
        return;
    dropPendingTranslationChord();
    if (restart->task)
        restart->task->cancel();
    hotkey().noteExternalEnd(restart->token);
}

void AdmissionStage::resetChords() {
    state_.chords.assistantUpgradeWindowUntil = 0;
    state_.chords.sessionGriff.reset();
    state_.chords.pendingGriff.reset();
    state_.chords.restartGriff.reset();
    state_.chords.translationUpgradeWindowUntil = 0;
}

} // namespace zv
