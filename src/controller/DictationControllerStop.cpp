// The end of a dictation by the user: the release of the hold key, the discard key, and the stop
// that settles what the rest of the dictation needs to know about the field and the application
// in front at that moment before it stops the session.

#include "controller/DictationController.h"

#include "fields/AppActivation.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/Scheduler.h"
#include "models/ContentModule.h"
#include "models/WritingStyle.h"
#include "stores/SettingsStore.h"
#include "text/Characters.h"

namespace zv {

namespace detail_DictationControllerStop {

constexpr Duration kCollectionReadBudget = std::chrono::milliseconds(150);
constexpr Duration kStyleReadBudget = std::chrono::milliseconds(100);
constexpr int kContextBefore = 1500;
constexpr int kContextAfter = 300;

inline bool singleLineSensitive(const std::optional<QString>& category) {
    return category && *category == QLatin1String("email");
}

} // namespace detail_DictationControllerStop

void DictationController::handleHoldKeyRelease(bool fromHotkey) {
    using Phase = DictationSession::Phase;
    auto s = links().session.lock();
    if (!s)
        return;
    bool marker = fromHotkey;
    if (fromHotkey && links().settings && links().settings->testerUIActive() &&
        links().settings->triggerMode() == TriggerMode::toggle)
        marker = false;
    switch (s->phase()) {
    case Phase::idle:
    case Phase::cancelling:
        if (translationRestartPending())
            seams().flow->endTranslationRestart();
        return;
    case Phase::connecting:
        current_.stoppedByHoldKey = marker;
        admission().abortConnectingStart(s);
        return;
    case Phase::recording:
        current_.stoppedByHoldKey = marker;
        if (s->phase() == Phase::recording || DictationAdmission::captureUnderway(s))
            stop([s] { s->stop(); });
        return;
    case Phase::finalizing:
    case Phase::refining:
    case Phase::assisting:
    case Phase::rescuing:
        return;
    }
}

void DictationController::handleDiscardKey(std::int64_t token) {
    using Phase = DictationSession::Phase;
    auto s = links().session.lock();
    if (!s || !current_.keyboardToken || *current_.keyboardToken != token || current_.assistantUpgrade)
        return;
    if (translationRestartPending())
        return;
    const bool typed = current_.panelLiveDelivered || (current_.outputMode == DictationOutputMode::direct &&
                                                       liveDriver().coordinatorTyped());
    const auto cancel = [this, s] {
        s->cancel(TelemetryEvent::AbortSource::discard, false);
        seams().panels->hideRecorder();
    };
    switch (s->phase()) {
    case Phase::finalizing:
    case Phase::refining:
    case Phase::assisting:
        if (!typed)
            cancel();
        return;
    case Phase::recording:
        if (!typed) {
            cancel();
        } else if (s->phase() == Phase::recording || DictationAdmission::captureUnderway(s)) {
            stop([s] { s->stop(); });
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

void DictationController::stop(const std::function<void()>& finalStep) {
    using namespace detail_DictationControllerStop;
    const bool collecting = current_.outputMode == DictationOutputMode::liveCollection;
    std::function<void()> textModuleStop;
    if ((current_.outputMode == DictationOutputMode::standard || collecting) && !current_.agentCapture &&
        !current_.forcedAssistant && seams().textModules->ready())
        textModuleStop = liveDriver().textModuleStopBaseline();

    const bool collectionStop = collecting && !current_.forcedAssistant && !current_.assistantUpgrade;
    std::optional<RunningApplication> collectionApp;
    if (collectionStop)
        collectionApp = seams().frontApp->frontmostOther();
    const bool styleStop = current_.outputMode != DictationOutputMode::direct &&
                           current_.outputMode != DictationOutputMode::panelLive && !current_.agentCapture &&
                           !current_.forcedAssistant && !current_.assistantUpgrade;
    std::optional<RunningApplication> styleApp;
    if (styleStop)
        styleApp = collectionApp ? collectionApp : seams().frontApp->frontmostOther();

    if (finalStep)
        finalStep();

    if (textModuleStop)
        textModuleStop();
    else
        liveDriver().clearTextModuleStop();

    if (collectionStop) {
        current_.collectionStopApplication = collectionApp;
        current_.precedingContext.reset();
        current_.followingContext.reset();
        current_.collectionDriftNoted = false;
        current_.collectionStopTarget.reset();
        if (collectionApp)
            readCollectionStopContext(*collectionApp, Scheduler::current().uptime() + kCollectionReadBudget);
    }
    if (styleStop)
        settleStyleStopContext(styleApp, collectionStop);
}

void DictationController::readCollectionStopContext(const RunningApplication& app, Duration deadline) {
    using namespace detail_DictationControllerStop;
    FieldTextAccessor* fa = fields();
    if (!fa)
        return;
    const auto remaining = [deadline] {
        return std::max(Duration{0}, deadline - Scheduler::current().uptime());
    };
    current_.collectionStopTarget = fa->snapshotRead<std::optional<InsertionTarget>>(remaining(), [fa, app] {
                                          return captureInsertionTarget(*fa, app);
                                      }).value_or(std::nullopt);
    const bool wanted = links().settings && links().settings->fieldContextEnabled() &&
                        (current_.run.module || current_.run.cleanupZodiMarkers.value_or(false));
    if (!wanted || !current_.collectionStopTarget || Scheduler::current().uptime() >= deadline)
        return;
    // The read gives up once the deadline passed or the user moved away from the captured field.
    const auto read = [fa, target = *current_.collectionStopTarget,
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
    const auto clean = [this](const std::optional<QString>& text, bool keepEnd,
                              int limit) -> std::optional<QString> {
        if (!text)
            return std::nullopt;
        QString cleaned = stripZodiMarkers(*text, false, int(text->size())).value_or(QString());
        cleaned = (keepEnd ? chars::suffix(cleaned, limit) : chars::prefix(cleaned, limit)).toString();
        if (cleaned.isEmpty())
            return std::nullopt;
        return cleaned;
    };
    current_.precedingContext = clean(context->before, true, kContextBefore);
    current_.followingContext = clean(context->after, false, kContextAfter);
}

void DictationController::settleStyleStopContext(const std::optional<RunningApplication>& app,
                                                 bool collectionStop) {
    using namespace detail_DictationControllerStop;
    if (!links().settings || current_.run.module)
        return;
    if ((seams().assistant->isAnswerInputFocused()) || (isOwnInputPanelVisible())) {
        applyCleanupContext(QStringLiteral("default"));
        return;
    }
    if (links().settings->testerUIActive() && !links().settings->appContextDetection())
        return;
    if (!std::holds_alternative<ModuleModeAdaptive>(links().settings->moduleMode()))
        return;
    if (!app) {
        applyCleanupContext(QStringLiteral("default"));
        return;
    }
    current_.styleStopApplication = app;
    const QString fallback =
        DictationConfig::resolveModuleContext(*links().settings, std::nullopt, std::nullopt);
    std::optional<QString> category;
    bool singleLine =
        collectionStop && current_.collectionStopTarget && current_.collectionStopTarget->singleLine;
    if (const auto categoryOf = seams().frontApp->contextCategoryReader()) {
        FieldTextAccessor* fa = fields();
        const bool readTarget = !(collectionStop && current_.collectionStopTarget);
        // Reading another program's page is bounded: past the budget the stop keeps the fallback.
        const auto read = [categoryOf, fa, app = *app, readTarget,
                           singleLine]() -> std::pair<std::optional<QString>, bool> {
            std::optional<QString> c = categoryOf(app);
            bool flag = singleLine;
            if (readTarget && singleLineSensitive(c) && fa)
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
    std::optional<QString> wire = links().settings->wireCategory(category, singleLine);
    if (wire)
        for (StyleGroup group : {StyleGroup::email, StyleGroup::messaging, StyleGroup::work})
            if (*wire == ::zv::toRaw(group) && !links().settings->isStyleGroupEnabled(group))
                wire.reset();
    applyCleanupContext(DictationConfig::resolveModuleContext(*links().settings, wire, std::nullopt));
}

bool DictationController::isEmailStyleDictation() const {
    return current_.outputMode == DictationOutputMode::standard && !current_.run.wasAssistant &&
           !current_.run.wasFieldDictation && current_.run.appliedEnhancement == EnhancementLevel::full &&
           detail_DictationControllerStop::singleLineSensitive(current_.run.cleanupWireContext);
}

int DictationController::emailStopAppState() {
    if (!isEmailStyleDictation() || !current_.styleStopApplication)
        return 0;
    FieldTextAccessor* fa = fields();
    if (!fa)
        return 0;
    if (fa->workspace().isTerminated(*current_.styleStopApplication))
        return 1;
    const std::optional<RunningApplication> front = fa->workspace().frontmostApplication();
    if (!front)
        return 2;
    return front->pid == current_.styleStopApplication->pid ? 0 : 1;
}

bool DictationController::isPlainHoldKeyDictation() const {
    return current_.stoppedByHoldKey && !current_.agentCapture &&
           current_.outputMode != DictationOutputMode::panelLive && !current_.assistantStage &&
           !current_.cursorStage && !current_.run.isOnboardingDemo;
}

} // namespace zv
