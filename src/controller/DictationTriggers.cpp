// Single commands from the status menu, dictation devices and the secondary keys (quick
// dictionary, assistant, translation, agent). Each decides from the session's phase what to do;
// none of them waits.

#include "controller/DictationTriggers.h"

#include "base/ReferenceDate.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"

#include <algorithm>

namespace zv {

namespace detail_DictationTriggers {

using Phase = DictationSession::Phase;
constexpr double kUpgradeWindowSeconds = 1.5;
constexpr double kYoungDictationSeconds = 1.5;
constexpr double kTranslationRestartSeconds = 10.0;

double wallSeconds() {
    const auto wall = Scheduler::current().clock().wall();
    return std::chrono::duration<double>(wall.time_since_epoch()).count();
}

} // namespace detail_DictationTriggers

DictationTriggers::DictationTriggers(const ControllerContext& context, CurrentDictation& current,
                                     const ControllerSteps& steps)
    : ControllerPart(context, current), steps_(steps) {}

void DictationTriggers::toggle() {
    using namespace detail_DictationTriggers;
    auto s = links().session.lock();
    if (!s)
        return;
    switch (s->effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing:
        start().beginDictation(false, {});
        return;
    case Phase::connecting:
        start().abortConnectingStart(s);
        return;
    case Phase::recording:
        if (s->phase() == Phase::recording || start().captureUnderway(s))
            start().stop([s] { s->stop(); });
        return;
    case Phase::finalizing:
        s->cutTailShort();
        return;
    case Phase::refining:
    case Phase::assisting:
    case Phase::cancelling:
        return;
    }
}

void DictationTriggers::deviceRecordPressed(std::optional<DictationDeviceProduct> product,
                                            RejectCallback answer) {
    if (!start().signedIn()) {
        if (answer)
            answer(Rejection::signedOut);
        return;
    }
    if (!start().onboardingAllows()) {
        if (answer)
            answer(Rejection::panel);
        return;
    }
    current().hardwareStartProduct = product;
    if (!current().needsAccessibility) {
        start().beginDictation(true, std::move(answer));
        return;
    }
    start().runStartChecks(true, {}, StartCheckMember::devicePressWithoutAccessibility, std::nullopt);
    if (answer)
        answer(Rejection::noAx);
}

bool DictationTriggers::deviceAssistantPressed(std::optional<DictationDeviceProduct> product,
                                               RejectCallback answer) {
    using namespace detail_DictationTriggers;
    const auto refuse = [&](Rejection why) {
        if (answer)
            answer(why);
        return false;
    };
    auto s = links().session.lock();
    if (!s || !start().signedIn())
        return refuse(Rejection::signedOut);
    if (!start().onboardingAllows())
        return refuse(Rejection::panel);
    start().displaceAgentCapture();
    const bool alreadyAssistant = current().forcedAssistant || current().assistantUpgrade;
    switch (s->effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing: {
        if (start().isOwnInputPanelVisible())
            return refuse(Rejection::panel);
        state_.assistantUpgradeWindowUntil = detail_DictationTriggers::wallSeconds() + kUpgradeWindowSeconds;
        current().hardwareStartProduct = product;
        // A refusal reaches the device; the start's own "handled" answer does not.
        RejectCallback forward = [answer](std::optional<Rejection> why) {
            if (why && answer)
                answer(why);
        };
        start().runStartChecks(false, std::move(forward), StartCheckMember::deviceAssistant, std::nullopt);
        return false;
    }
    case Phase::connecting:
        if (!alreadyAssistant)
            return start().upgradeToAssistant();
        start().endRepeatedPressWhileConnecting(s);
        return false;
    case Phase::recording:
        if (alreadyAssistant) {
            s->stop();
            return false;
        }
        return start().upgradeToAssistant();
    default:
        return refuse(Rejection::busy);
    }
}

void DictationTriggers::showQuickDictionaryFromKey() {
    if (current().enabled && start().isIdle())
        seams().forms.showQuickDictionary();
}

void DictationTriggers::handleAssistantTrigger() {
    using namespace detail_DictationTriggers;
    const auto refuse = [this] {
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(false, std::nullopt, false);
    };
    const auto accept = [this](std::int64_t griff) {
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(true, griff, false);
    };
    auto s = links().session.lock();
    if (!s || !start().signedIn())
        return refuse();
    start().displaceAgentCapture();
    const bool alreadyAssistant = current().forcedAssistant || current().assistantUpgrade;
    const auto upgrade = [&] {
        if (!start().upgradeToAssistant())
            return refuse();
        state_.sessionGriff = ++state_.griffCounter;
        accept(*state_.sessionGriff);
    };
    switch (s->effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing: {
        if (start().isOwnInputPanelVisible())
            return refuse();
        if (current().translationRestart) {
            if (current().translationRestart->task)
                current().translationRestart->task->cancel();
            current().translationRestart.reset();
            dropPendingTranslationChord();
        }
        state_.assistantUpgradeWindowUntil = detail_DictationTriggers::wallSeconds() + kUpgradeWindowSeconds;
        const std::int64_t griff = ++state_.griffCounter;
        state_.pendingGriff = PendingGriff{griff, false};
        accept(griff);
        start().runStartChecks(false, {}, StartCheckMember::assistantKey, start().resolveContextKey());
        return;
    }
    case Phase::connecting:
        if (!alreadyAssistant)
            return upgrade();
        start().endRepeatedPressWhileConnecting(s);
        return refuse();
    case Phase::recording:
        if (alreadyAssistant) {
            s->stop();
            return refuse();
        }
        return upgrade();
    default:
        return refuse();
    }
}

void DictationTriggers::handleTranslationTrigger() {
    using namespace detail_DictationTriggers;
    const auto refuse = [this] {
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(false, std::nullopt, true);
    };
    const auto acceptNew = [this] {
        const std::int64_t griff = ++state_.griffCounter;
        state_.pendingGriff = PendingGriff{griff, true};
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(true, griff, true);
    };
    auto s = links().session.lock();
    if (!s || !start().signedIn())
        return refuse();
    if (start().translationRestartPending()) {
        endTranslationRestart();
        return refuse();
    }
    start().displaceAgentCapture();
    const bool translating = current().forcedTranslation || current().run.translationActive;
    const Phase effective = s->effectivePhase();
    if (effective == Phase::idle || effective == Phase::rescuing) {
        if (start().isOwnInputPanelVisible())
            return refuse();
        state_.translationUpgradeWindowUntil =
            detail_DictationTriggers::wallSeconds() + kUpgradeWindowSeconds;
        acceptNew();
        start().runStartChecks(true, {}, StartCheckMember::translationKey, start().resolveContextKey());
        return;
    }
    if (effective != Phase::connecting && effective != Phase::recording)
        return refuse();
    if (translating) {
        if (s->phase() == Phase::recording || start().captureUnderway(s)) {
            start().stop([s] { s->stop(); });
        } else if (s->phase() == Phase::connecting) {
            s->cancel(TelemetryEvent::AbortSource::repress, false);
            seams().panels.hideRecorder();
        }
        return refuse();
    }
    if (s->phase() != Phase::connecting) {
        const bool young = current().run.recordingStartedAt &&
                           toSeconds(Scheduler::current().clock().wall() -
                                     *current().run.recordingStartedAt) < kYoungDictationSeconds;
        if (!young)
            return refuse();
    }
    if (current().forcedAssistant || current().assistantUpgrade ||
        current().outputMode == DictationOutputMode::panelLive ||
        current().outputMode == DictationOutputMode::direct || (seams().assistant.isAnswerInputFocused()) ||
        (start().isOwnInputPanelVisible()))
        return refuse();
    // In absolute time, as the pending check reads it.
    current().translationRestart = TranslationRestart{
        secondsSinceReferenceDate(Scheduler::current().wallNow()) + kTranslationRestartSeconds,
        current().hotkeyToken, std::nullopt};
    acceptNew();
    state_.restartGriff = state_.pendingGriff->id;
    s->cancel(TelemetryEvent::AbortSource::translate, false);
    seams().panels.hideRecorder();
}

void DictationTriggers::handleTranslationChordBroken() {
    using namespace detail_DictationTriggers;
    state_.translationUpgradeWindowUntil = 0;
    if (start().translationRestartPending()) {
        const bool hadTask = current().translationRestart->task.has_value();
        if (hadTask)
            current().translationRestart->task->cancel();
        const std::optional<std::int64_t> token = current().translationRestart->token;
        current().translationRestart.reset();
        dropPendingTranslationChord();
        if (hadTask && !links().hotkey.expired())
            links().hotkey.lock()->noteExternalEnd(token);
        return;
    }
    auto s = links().session.lock();
    if (!current().forcedTranslation || !s)
        return;
    const bool young = current().run.recordingStartedAt &&
                       toSeconds(Scheduler::current().clock().wall() - *current().run.recordingStartedAt) <
                           kYoungDictationSeconds;
    if (s->phase() == Phase::connecting || (s->phase() == Phase::recording && young)) {
        s->cancel(TelemetryEvent::AbortSource::translate, false);
        seams().panels.hideRecorder();
    }
}

void DictationTriggers::handleChordHeldRelease(const ChordHoldRelease::Release& release) {
    using namespace detail_DictationTriggers;
    auto s = links().session.lock();
    if (!s)
        return;
    if (release.griff && release.griff == state_.restartGriff) {
        // The dictation key held since before the restart was let go: it ends the press as any
        // release of a held dictation does, whether the restart is still waiting for the
        // cancelled dictation to end, its translation still connects or already records. The key
        // monitor, which kept the press for the chord, hears that it ended.
        state_.restartGriff.reset();
        if (state_.sessionGriff == release.griff)
            state_.sessionGriff.reset();
        start().releaseHoldKey(true);
        if (!links().hotkey.expired())
            links().hotkey.lock()->noteExternalEnd(current().hotkeyToken);
        return;
    }
    const bool assistant = current().forcedAssistant || current().assistantUpgrade;
    const bool gripMatch = release.griff && state_.sessionGriff && *release.griff == *state_.sessionGriff;
    const bool live = s->phase() == Phase::recording || start().captureUnderway(s);
    const bool counts = live && gripMatch && (assistant || current().forcedTranslation);
    if (!counts)
        return;
    const std::vector<double> times = sessionSpeechProgressTimes();
    const bool spoke = std::any_of(times.begin(), times.end(), [&](double t) {
        return t >= release.pressedAt && t <= release.releasedAt;
    });
    if (!spoke)
        return;
    state_.sessionGriff.reset();
    if (assistant)
        s->stop();
    else if (s->phase() == Phase::recording || start().captureUnderway(s))
        start().stop([s] { s->stop(); });
    if (!links().hotkey.expired())
        links().hotkey.lock()->noteExternalEnd(current().hotkeyToken);
}

std::vector<double> DictationTriggers::sessionSpeechProgressTimes() const {
    const auto s = links().session.lock();
    return s ? s->speechProgressTimes() : std::vector<double>{};
}

void DictationTriggers::openAgentPanelFromKey() {
    seams().agentMode.openPanel();
}

ChordSteps::StartKind DictationTriggers::takeStartKind(bool forcedAssistant, bool forcedTranslation,
                                                       bool agentCapture) {
    const double now = detail_DictationTriggers::wallSeconds();
    StartKind kind;
    kind.assistant = forcedAssistant || now < state_.assistantUpgradeWindowUntil;
    state_.assistantUpgradeWindowUntil = 0;
    kind.translation = (forcedTranslation || now < state_.translationUpgradeWindowUntil) && !kind.assistant;
    state_.translationUpgradeWindowUntil = 0;
    if (agentCapture)
        kind.assistant = kind.translation = false;
    if (state_.pendingGriff && (state_.pendingGriff->translation ? kind.translation : kind.assistant))
        state_.sessionGriff = state_.pendingGriff->id;
    else
        state_.sessionGriff.reset();
    state_.pendingGriff.reset();
    // Only the restart's own translation goes on with its held press.
    if (state_.restartGriff != state_.sessionGriff)
        state_.restartGriff.reset();
    return kind;
}

void DictationTriggers::clearPendingChords() {
    state_.assistantUpgradeWindowUntil = 0;
    state_.translationUpgradeWindowUntil = 0;
    state_.pendingGriff.reset();
    state_.restartGriff.reset();
}

void DictationTriggers::dropPendingTranslationChord() {
    if (state_.pendingGriff && state_.pendingGriff->translation)
        state_.pendingGriff.reset();
    state_.restartGriff.reset();
}

void DictationTriggers::endTranslationRestart() {
    std::optional<TranslationRestart> restart = std::exchange(current().translationRestart, std::nullopt);
    if (!restart)
        return;
    dropPendingTranslationChord();
    if (restart->task)
        restart->task->cancel();
    if (const auto monitor = links().hotkey.lock())
        monitor->noteExternalEnd(restart->token);
}

void DictationTriggers::resetChords() {
    state_.assistantUpgradeWindowUntil = 0;
    state_.sessionGriff.reset();
    state_.pendingGriff.reset();
    state_.restartGriff.reset();
    state_.translationUpgradeWindowUntil = 0;
}

} // namespace zv
