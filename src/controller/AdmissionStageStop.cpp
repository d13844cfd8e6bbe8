// The end of a dictation by the user: the release of the hold key, the discard key, and the stop
// that settles what the rest of the dictation needs to know about the field and the application
// in front at that moment before it stops the session.

#include "controller/AdmissionStage.h"

#include "controller/LiveDictationDriver.h"
#include "session/DictationSession.h"

#include "fields/AppActivation.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/Scheduler.h"
#include "models/ContentModule.h"
#include "models/WritingStyle.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_AdmissionStageStop {

constexpr Duration kCollectionReadBudget = std::chrono::milliseconds(150);
constexpr Duration kStyleReadBudget = std::chrono::milliseconds(100);
constexpr int kContextBefore = 1500;
constexpr int kContextAfter = 300;

} // namespace detail_AdmissionStageStop

void AdmissionStage::handleHoldKeyRelease(bool fromHotkey) {
    using Phase = DictationSession::Phase;
    DictationSession& s = session();
    bool marker = fromHotkey;
    if (fromHotkey && settings().testerUIActive() && settings().triggerMode() == TriggerMode::toggle)
        marker = false;
    switch (context().published().phase()) {
    case Phase::idle:
    case Phase::cancelling:
        if (translationRestartPending())
            endTranslationRestart();
        return;
    case Phase::connecting:
        state_.stoppedByHoldKey = marker;
        abortConnectingStart(s);
        return;
    case Phase::recording:
        state_.stoppedByHoldKey = marker;
        // Released while the start tone still plays: nothing was heard yet, the start is abandoned
        // as while connecting.
        if (s.hasDeferredMute()) {
            abortConnectingStart(s);
            return;
        }
        if (context().published().phase() == Phase::recording || AdmissionStage::captureUnderway(s))
            stop([&s] { s.stop(); });
        return;
    case Phase::finalizing:
    case Phase::refining:
    case Phase::assisting:
    case Phase::rescuing:
        return;
    }
}

void AdmissionStage::handleDiscardKey(std::int64_t token) {
    using Phase = DictationSession::Phase;
    DictationSession& s = session();
    if (!state_.keyboardToken || *state_.keyboardToken != token || current().assistantUpgrade())
        return;
    if (translationRestartPending())
        return;
    const bool typed = current().panelLiveDelivered() ||
                       (current().outputMode() == DictationOutputMode::direct && live_.coordinatorTyped());
    const auto cancel = [this] {
        context().published().cancel(TelemetryEvent::AbortSource::discard, false);
        seams().panels.hideRecorder();
    };
    switch (context().published().phase()) {
    case Phase::finalizing:
    case Phase::refining:
    case Phase::assisting:
        if (!typed)
            cancel();
        return;
    case Phase::recording:
        if (!typed) {
            cancel();
        } else if (context().published().phase() == Phase::recording || AdmissionStage::captureUnderway(s)) {
            stop([&s] { s.stop(); });
        }
        return;
    case Phase::connecting:
        cancel();
        return;
    case Phase::idle:
    case Phase::cancelling:
    case Phase::rescuing:
        return;
    }
}

void AdmissionStage::stop(const std::function<void()>& finalStep) {
    using namespace detail_AdmissionStageStop;
    const bool collecting = current().outputMode() == DictationOutputMode::liveCollection;
    std::function<void()> textModuleStop;
    if ((current().outputMode() == DictationOutputMode::standard || collecting) &&
        !current().agentCapture() && !current().forcedAssistant() && seams().textModules.ready())
        textModuleStop = live_.textModuleStopBaseline();

    const bool collectionStop = collecting && !current().forcedAssistant() && !current().assistantUpgrade();
    std::optional<RunningApplication> collectionApp;
    if (collectionStop)
        collectionApp = seams().frontApp.frontmostOther();
    const bool styleStop = current().outputMode() != DictationOutputMode::direct &&
                           current().outputMode() != DictationOutputMode::panelLive &&
                           !current().agentCapture() && !current().forcedAssistant() &&
                           !current().assistantUpgrade();
    std::optional<RunningApplication> styleApp;
    if (styleStop)
        styleApp = collectionApp ? collectionApp : seams().frontApp.frontmostOther();

    if (finalStep)
        finalStep();

    if (textModuleStop)
        textModuleStop();
    else
        live_.clearTextModuleStop();

    if (collectionStop) {
        writes_.setCollectionStopApplication(collectionApp);
        writes_.setPrecedingContext(std::nullopt);
        writes_.setFollowingContext(std::nullopt);
        writes_.nextCollectionStop();
        writes_.setCollectionStopTarget(std::nullopt);
        if (collectionApp)
            readCollectionStopContext(*collectionApp, Scheduler::current().uptime() + kCollectionReadBudget);
    }
    // The application in front at this stop is this dictation's own: none until the style stop
    // records one, so a dictation into this program's window after one into another program is
    // not bound to that other program.
    writes_.setStyleStopApplication(std::nullopt);
    if (styleStop)
        settleStyleStopContext(styleApp, collectionStop);
}

void AdmissionStage::readCollectionStopContext(const RunningApplication& app, Duration deadline) {
    using namespace detail_AdmissionStageStop;
    FieldTextAccessor* fa = &fields();
    const auto remaining = [deadline] {
        return std::max(Duration{0}, deadline - Scheduler::current().uptime());
    };
    writes_.setCollectionStopTarget(fa->snapshotRead<std::optional<InsertionTarget>>(remaining(), [fa, app] {
                                          return captureInsertionTarget(*fa, app);
                                      }).value_or(std::nullopt));
    const bool wanted = settings().fieldContextEnabled() &&
                        (current().record().module || current().record().cleanupZodiMarkers.value_or(false));
    if (!wanted || !current().collectionStopTarget() || Scheduler::current().uptime() >= deadline)
        return;
    // The read gives up once the deadline passed or the user moved away from the captured field.
    const auto read = [fa, target = *current().collectionStopTarget(),
                       deadline]() -> std::optional<FieldContext> {
        const auto inTime = [deadline] { return Scheduler::current().uptime() < deadline; };
        if (!inTime() || checkInsertionTarget(*fa, target, false).match != InsertionTarget::Match::same)
            return std::nullopt;
        FieldContext context = fieldContext(*fa, kContextBefore, kContextAfter, target.element);
        if (!inTime() || checkInsertionTarget(*fa, target, false).match != InsertionTarget::Match::same)
            return std::nullopt;
        return context;
    };
    const std::optional<FieldContext> context =
        fa->snapshotRead<std::optional<FieldContext>>(remaining(), read).value_or(std::nullopt);
    if (!context)
        return;
    // Each side cleaned by its own rule: the text before the caret keeps its last line break.
    const auto clean = [](const std::optional<QString>& text, bool beforeCaret,
                          int limit) -> std::optional<QString> {
        return text ? AdmissionStage::stripZodiMarkers(*text, beforeCaret, limit) : std::nullopt;
    };
    writes_.setPrecedingContext(clean(context->before, true, kContextBefore));
    writes_.setFollowingContext(clean(context->after, false, kContextAfter));
}

void AdmissionStage::settleStyleStopContext(const std::optional<RunningApplication>& app,
                                            bool collectionStop) {
    using namespace detail_AdmissionStageStop;
    if (current().record().module)
        return;
    if ((seams().assistant.isAnswerInputFocused()) || (isOwnInputPanelVisible())) {
        applyCleanupContext(QStringLiteral("default"));
        return;
    }
    if (settings().testerUIActive() && !settings().appContextDetection())
        return;
    if (!std::holds_alternative<ModuleModeAdaptive>(settings().moduleMode()))
        return;
    if (!app) {
        applyCleanupContext(QStringLiteral("default"));
        return;
    }
    writes_.setStyleStopApplication(app);
    const QString fallback = DictationConfig::resolveModuleContext(settings(), std::nullopt, std::nullopt);
    std::optional<QString> category;
    bool singleLine =
        collectionStop && current().collectionStopTarget() && current().collectionStopTarget()->singleLine;
    if (const auto categoryOf = seams().frontApp.contextCategoryReader()) {
        FieldTextAccessor* fa = &fields();
        const bool readTarget = !(collectionStop && current().collectionStopTarget());
        // Reading another program's page is bounded: past the budget the stop keeps the fallback.
        const auto read = [categoryOf, fa, app = *app, readTarget,
                           singleLine]() -> std::pair<std::optional<QString>, bool> {
            std::optional<QString> c = categoryOf->categoryOf(app);
            bool flag = singleLine;
            if (readTarget && isEmailCategory(c))
                if (const auto t = captureInsertionTarget(*fa, app))
                    flag = t->singleLine;
            return {c, flag};
        };
        std::optional<std::pair<std::optional<QString>, bool>> got;
        if (fa)
            got = fa->snapshotRead<std::pair<std::optional<QString>, bool>>(kStyleReadBudget, read);
        else
            got = read();
        if (!got) {
            applyCleanupContext(fallback);
            return;
        }
        category = got->first;
        singleLine = got->second;
    }
    if (category && ContentModule::find(*category)) {
        applyCleanupContext(fallback);
        return;
    }
    const std::optional<QString> wire =
        withoutSwitchedOffGroup(settings().wireCategory(category, singleLine));
    applyCleanupContext(DictationConfig::resolveModuleContext(settings(), wire, std::nullopt));
}

void AdmissionStage::applyCleanupContext(const std::optional<QString>& key) {
    writes_.record().cleanupContextKey = key;
    writes_.record().cleanupWireContext = settings().cleanupCategory(key);
}

bool AdmissionStage::isPlainHoldKeyDictation() const {
    return state_.stoppedByHoldKey && !current().agentCapture() &&
           current().outputMode() != DictationOutputMode::panelLive && !current().assistantStage() &&
           !current().cursorStage() && !current().record().isOnboardingDemo;
}

} // namespace zv
