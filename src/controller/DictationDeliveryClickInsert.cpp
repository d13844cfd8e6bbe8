// Insertion after a click on "Einfügen" of a notice for undelivered text: the text goes to the
// field that has the focus now, or back to the application of the failed insertion. The wait
// for the activation gives up silently when a new dictation started or the controller was
// disabled meanwhile.

#include "controller/DictationDelivery.h"
#include "controller/LiveDictationDriver.h"

#include "controller/DictationResults.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "delivery/DirectDictationCoordinator.h"
#include "editing/EditCommandExecutor.h"
#include "fields/AppActivation.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "history/HistoryStore.h"
#include "paste/TextInserter.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_DictationDeliveryClickInsert {

constexpr Duration kActivationLimit = std::chrono::milliseconds(800);

inline QString outcomeWord(TextInserter::Outcome outcome) {
    using O = TextInserter::Outcome;
    switch (outcome) {
    case O::pasted:
        return QStringLiteral("pasted");
    case O::recoveryRequiredSecureTarget:
        return QStringLiteral("secure_target");
    case O::recoveryRequiredNoAccessibility:
        return QStringLiteral("no_accessibility");
    case O::skipped:
        return QStringLiteral("skipped");
    case O::recoveryRequiredNoTarget:
        return QStringLiteral("no_target");
    case O::recoveryRequiredClipboard:
        return QStringLiteral("clipboard_blocked");
    case O::recoveryRequiredTargetChanged:
        return QStringLiteral("target_changed");
    }
    return QStringLiteral("skipped");
}

// The application a paste was bound to, as the notice remembers it.
inline std::optional<RunningApplication> running(const std::optional<TargetApplication>& target) {
    if (!target)
        return std::nullopt;
    RunningApplication app;
    app.pid = target->pid;
    return app;
}

} // namespace detail_DictationDeliveryClickInsert

bool DictationDelivery::liveDeliveryRunning() const {
    return !live_.deliveringCoordinatorSerials().empty();
}

TextInserter::Outcome DictationDelivery::insertAtFocus(const QString& text, bool markup,
                                                       std::optional<TargetApplication> app,
                                                       const PasteTargetCheck* check,
                                                       std::function<void()> notFetched) {
    using Outcome = TextInserter::Outcome;
    if (liveDeliveryRunning()) {
        logDiag(DiagCategory::insert, QStringLiteral("insert_refused"),
                {{QStringLiteral("reason"), QStringLiteral("live_delivery")}});
        return Outcome::recoveryRequiredClipboard;
    }
    if (seams().forms.quickDictionaryVisible() || seams().forms.feedbackVisible()) {
        logDiag(DiagCategory::insert, QStringLiteral("insert_refused"),
                {{QStringLiteral("reason"), QStringLiteral("input_window")}});
        return Outcome::recoveryRequiredClipboard;
    }
    TextInserter::Request request;
    request.text = text;
    request.markup = markup;
    request.restoreClipboard = settings().effectiveRestoreClipboardAfterPaste();
    request.restoreDelay = settings().effectiveClipboardRestoreDelay();
    request.boundApplication = app;
    QPointer<DictationDelivery> self(this);
    const int epoch = runs().insertCallbackEpoch();
    PasteAttempt& paste = inserter().nextPaste();
    QObject::connect(&paste, &PasteAttempt::notFetched, &paste,
                     [self, epoch, text, markup, app,
                      notFetched = std::move(notFetched)](std::optional<TargetApplication> frontmostAtPaste) {
                         if (!self || self->runs().insertCallbackEpoch() != epoch)
                             return;
                         if (notFetched)
                             return notFetched();
                         // "Einfügen" goes back to the application the paste was meant for.
                         const std::optional<TargetApplication> failedIn = app ? app : frontmostAtPaste;
                         self->reportNotInserted(text, std::nullopt, markup, std::nullopt, std::nullopt,
                                                 std::nullopt,
                                                 detail_DictationDeliveryClickInsert::running(failedIn));
                     });
    return inserter().insert(std::move(request), check);
}

void DictationDelivery::clickInsert(const QString& text, bool rich, std::optional<TargetApplication> app,
                                    ClickInserted done) {
    std::optional<RunningApplication> stored;
    if (app)
        stored = fields().workspace().runningApplication(app->pid);
    tasks_.start(runInsertAfterClick(text, rich, std::move(stored), std::move(done)));
}

Task<> DictationDelivery::runInsertAfterClick(QString text, bool markup,
                                              std::optional<RunningApplication> stored, ClickInserted done) {
    using namespace detail_DictationDeliveryClickInsert;
    const auto answer = [&done](std::optional<TextInserter::Outcome> outcome, bool refused = false) {
        if (done)
            done(ClickInsertion{outcome, refused});
    };
    FieldTextAccessor* fa = &fields();
    if (context().published().phase() != DictationSession::Phase::idle || liveDeliveryRunning()) {
        answer(std::nullopt);
        co_return;
    }
    const std::optional<RunningApplication> front = ::zv::frontmostOtherApplication(*fa);
    const std::optional<AXElement> focused = fa->focusedElement();
    const bool textTarget = focused && fa->acceptsText(fa->resolveWebAreaFocus(*focused)).value_or(false);
    const int epoch = runs().insertCallbackEpoch();
    const std::int64_t generation = runs().clickInsertionGeneration();

    // The application in front takes the text when no text field there has the focus, the
    // application of the failed insertion otherwise; where that one is gone or there is none to go
    // back to (a rescued text, the notice of a dictation that found no field), the field in front
    // takes it too.
    const std::optional<RunningApplication> failedIn = chooseApplication(*fa, stored, true, std::nullopt);
    const std::optional<RunningApplication> target =
        chooseApplication(*fa, front, !focused || !textTarget || !failedIn, failedIn);
    const auto refuse = [&] {
        logDiag(DiagCategory::insert, QStringLiteral("click_insert_refused target_unrestorable"),
                {{QStringLiteral("stored"), stored ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("focused"), front ? QStringLiteral("1") : QStringLiteral("0")}});
        seams().telemetry.count(TelemetryCounter::insertRetryRefused);
        answer(std::nullopt, true);
    };
    if (!target) {
        refuse();
        co_return;
    }
    const bool activated = co_await activateAndWait(*fa, *target, kActivationLimit);
    if (!activated) {
        refuse();
        co_return;
    }
    const bool settled = co_await staysFrontmost(*fa, *target);
    if (!settled || runs().insertCallbackEpoch() != epoch ||
        runs().clickInsertionGeneration() != generation ||
        context().published().phase() != DictationSession::Phase::idle || liveDeliveryRunning()) {
        answer(std::nullopt);
        co_return;
    }
    const bool focusedPath = front && front->pid == target->pid;
    const QString path = focusedPath ? QStringLiteral("focused") : QStringLiteral("stored_fallback");
    logDiag(DiagCategory::insert, QStringLiteral("click_insert_target"), {{QStringLiteral("path"), path}});
    // The element that had the focus keeps it until the paste chord.
    struct FocusKept final : PasteTargetCheck {
        FocusKept(FieldTextAccessor& fields, AXElement element)
            : fields(fields), element(std::move(element)) {}
        bool stillTarget() const override {
            const std::optional<AXElement> now = fields.focusedElement();
            return now && *now == element;
        }
        FieldTextAccessor& fields;
        AXElement element;
    };
    std::optional<FocusKept> check;
    if (focusedPath && focused)
        check.emplace(*fa, *focused);
    const TextInserter::Outcome outcome =
        insertAtFocus(text, markup, TargetApplication{target->pid}, check ? &*check : nullptr, {});
    logDiag(DiagCategory::insert, QStringLiteral("click_insert_result"),
            {{QStringLiteral("path"), path}, {QStringLiteral("outcome"), outcomeWord(outcome)}});
    answer(outcome);
}

void DictationDelivery::noteCollectionDrift() {
    FieldTextAccessor* fa = &fields();
    if (state_.driftNotedStop == runs().collectionStopSerial() || !current().collectionStopTarget())
        return;
    state_.driftNotedStop = runs().collectionStopSerial();
    std::optional<QString> id;
    if (!session().sourceDictationId().isEmpty())
        id = session().sourceDictationId();
    tasks_.start(checkInsertionTargetWithTimeout(*fa, *current().collectionStopTarget(),
                                                 InsertionTarget::Path::collect, id));
}

} // namespace zv
