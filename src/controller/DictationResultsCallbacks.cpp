// The closures the dictation session, the assistant and the text-module starter call back into
// the results. Each holds the results weakly and does nothing (or answers the empty value)
// once they are gone; all run on the main thread.

#include "controller/AdmissionStage.h"
#include "controller/CaptureProblems.h"
#include "controller/DictationResults.h"
#include "controller/ReturnHoldWindow.h"

#include "assistant/AssistantSessionController.h"

#include "controller/RecoveryOffers.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/Scheduler.h"
#include "paste/PastePromise.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/DictationMarkers.h"

#include <limits>

namespace zv::detail_DictationResultsCallbacks {

// The caller's own check of its target, asked right before the paste chord; none lets it through.
struct FunctionTargetCheck final : PasteTargetCheck {
    explicit FunctionTargetCheck(const std::function<bool()>& check) : check(check) {}
    bool stillTarget() const override { return !check || check(); }
    const std::function<bool()>& check;
};

} // namespace zv::detail_DictationResultsCallbacks

namespace zv {

// The offer of a failed dictation's kept recording; holds the results weakly.
class DictationResults::SessionResultsPeer : public SessionResults {
public:
    explicit SessionResultsPeer(DictationResults* results) : self_(results) {}
    std::shared_ptr<KeptRecordingOffer> keptRecordingOffer() override {
        if (!self_)
            return nullptr;
        return self_->keptRecordingOffer();
    }

private:
    QPointer<DictationResults> self_;
};

// The session's notices and their actions; holds the results weakly.
class DictationResults::SessionNoticesPeer : public SessionNotices {
public:
    explicit SessionNoticesPeer(DictationResults* results) : self_(results) {}
    bool post(const NotificationEvent& event) override {
        if (self_)
            self_->seams().notices.post(event);
        return true;
    }
    void dictationReset(const std::optional<QUuid>& id) override {
        if (self_)
            self_->seams().notices.dictationReset(id);
    }
    void dictationEnded(const std::optional<QUuid>& id) override {
        if (self_)
            self_->seams().notices.dictationEnded(id);
    }
    bool canRetry() const override { return true; }
    bool retry() override { return self_ && self_->peers_.starts.beginDictation(false, nullptr); }
    bool canRestart() const override { return true; }
    void restart(std::function<void(bool)> done) override {
        if (!self_)
            return done ? done(false) : void();
        self_->peers_.relaunch.relaunchWhenIdle(std::move(done));
    }
    bool canOpenTranslationSettings() const override { return true; }
    void openTranslationSettings() override {
        if (self_)
            self_->seams().navigation.showTranslation();
    }
    void speechResponding() override {
        if (self_)
            self_->seams().notices.clearConnectionNotices(std::numeric_limits<quint64>::max());
    }
    void serverFinished() override {
        // The service answered: automatic recovery of kept recordings may run.
        if (self_)
            self_->recovery_.markServiceProven();
    }

private:
    QPointer<DictationResults> self_;
};

void DictationResults::installResultCallbacks() {
    DictationSession& target = session();
    target.setResults(std::make_shared<SessionResultsPeer>(this));
    target.setNotices(std::make_shared<SessionNoticesPeer>(this));
    QObject::connect(&target, &DictationSession::finished, this, &DictationResults::handleSessionFinished,
                     Qt::UniqueConnection);
}

// The assistant's questions, answered from the dictation's results while they live.
class DictationResults::AssistantPeer final : public AssistantDictation {
public:
    explicit AssistantPeer(DictationResults* results) : self_(results) {}

    void markAssisting() override {
        if (!self_)
            return;
        self_->context().published().markAssisting();
    }
    void reportError(const APIError& error, const QString& message,
                     const std::optional<QString>& token) override {
        if (self_)
            self_->reportAssistantError(error, message, token);
    }
    std::optional<QString> token() const override {
        if (!self_ || !self_->store().session())
            return std::nullopt;
        return self_->store().session()->token;
    }
    bool postsNotices() const override { return true; }
    void notify(const NotificationEvent& e) override {
        if (self_)
            self_->seams().notices.post(e);
    }
    std::optional<QUuid> currentDictationID() const override {
        if (!self_)
            return std::nullopt;
        return self_->current().dictationID();
    }
    bool fieldContextAllowed() const override { return self_ && self_->settings().fieldContextEnabled(); }

private:
    QPointer<DictationResults> self_;
};

std::shared_ptr<AssistantDictation> DictationResults::makeAssistantDictation() {
    return std::make_shared<AssistantPeer>(this);
}

class DictationResults::AnswerInsertPeer final : public AnswerInserter {
public:
    explicit AnswerInsertPeer(DictationResults* results) : self_(results) {}
    AnswerInsertResult insertAnswer(const QString& text, std::function<void()> lateFailure) override {
        return self_ ? self_->insertAnswer(text, std::move(lateFailure)) : AnswerInsertResult::notInserted;
    }

private:
    QPointer<DictationResults> self_;
};

std::shared_ptr<AnswerInserter> DictationResults::makeAnswerInserter() {
    return std::make_shared<AnswerInsertPeer>(this);
}

void DictationResults::connectAssistant(AssistantSessionController& assistant) {
    connect(&assistant, &AssistantSessionController::resultPresented, this,
            &DictationResults::assistantAnswered);
    connect(&assistant, &AssistantSessionController::cursorPlaceLost, this,
            &DictationResults::handleCursorPlaceLost);
    connect(&assistant, &AssistantSessionController::panelClosed, this, [this] { endPanelDictation(false); });
    connect(&assistant, &AssistantSessionController::conversationReset, this,
            [this] { endPanelDictation(true); });
}

void DictationResults::handleCursorPlaceLost() {
    if (!current().cursorStage())
        return;
    ZVDiag::shared().count(TelemetryCounter::assistantCursorPlaceLost);
    const bool listening = context().published().phase() == DictationSession::Phase::connecting ||
                           context().published().phase() == DictationSession::Phase::recording;
    if (seams().assistant.restartCursorStageAtScreen(listening))
        return;
    Q_EMIT cursorQuestionMovingToPanel();
    seams().assistant.handOverCursorQuestionToPanel(listening);
}

void DictationResults::endPanelDictation(bool reset) {
    if (context().published().phase() == DictationSession::Phase::rescuing)
        return;
    const bool panelLive = !reset && current().outputMode() == DictationOutputMode::panelLive;
    if (!panelLive && !current().assistantStage())
        return;
    Q_EMIT panelDictationEnding(panelLive);
    const auto phase = context().published().phase();
    if (phase != DictationSession::Phase::idle && phase != DictationSession::Phase::cancelling)
        context().published().cancel(
            reset ? TelemetryEvent::AbortSource::panelReset : TelemetryEvent::AbortSource::panelClose, false);
}

// The text-module starter's questions and actions, answered by the results while they live.
class DictationResults::TextModulePeer final : public TextModuleDelivery {
public:
    explicit TextModulePeer(DictationResults* results) : self_(results) {}
    bool deliveryPending() override { return self_ && self_->isTextModuleDeliveryPending(); }
    TextInserter::Outcome insert(const QString& text, const TargetApplication& app,
                                 std::function<bool()> stillValid, std::function<void()> lost) override {
        if (!self_)
            return TextInserter::Outcome::skipped;
        return self_->insertForTextModule(text, app, std::move(stillValid), std::move(lost));
    }
    void presentCard(const QString& text, const QString& title, const std::optional<QString>& detail,
                     const std::optional<QUuid>& dictationID) override {
        if (self_)
            self_->presentTextModuleCard(text, title, detail, dictationID);
    }

private:
    QPointer<DictationResults> self_;
};

std::shared_ptr<TextModuleDelivery> DictationResults::makeTextModuleDelivery() {
    return std::make_shared<TextModulePeer>(this);
}

void DictationResults::installTextModuleCallbacks() {
    TextModuleStarter& starter = collaborators().textModuleStarter;
    starter.setDelivery(makeTextModuleDelivery());
    connect(&starter, &TextModuleStarter::finished, this, &DictationResults::noteTextModuleFinished,
            Qt::UniqueConnection);
}

bool DictationResults::isTextModuleDeliveryPending() {
    if (context().published().phase() != DictationSession::Phase::idle)
        return true;
    if (peers_.progress.deliveryInProgress())
        return true;
    if (inserter().hasPendingGraceFlush())
        if (const auto& promise = inserter().pendingPromise(); promise && !promise->didFetch())
            return true;
    return false;
}

TextInserter::Outcome DictationResults::insertForTextModule(const QString& text, const TargetApplication& app,
                                                            std::function<bool()> stillValid,
                                                            std::function<void()> lost) {
    const int epoch = runs().insertCallbackEpoch();
    TextInserter::Request request;
    request.text = text;
    request.restoreClipboard = settings().effectiveRestoreClipboardAfterPaste();
    request.restoreDelay = settings().effectiveClipboardRestoreDelay();
    request.boundApplication = app;
    QPointer<DictationResults> self(this);
    PasteAttempt& paste = inserter().nextPaste();
    QObject::connect(&paste, &PasteAttempt::notFetched, &paste, [self, epoch, lost] {
        if (self && self->runs().insertCallbackEpoch() == epoch && lost)
            lost();
    });
    const detail_DictationResultsCallbacks::FunctionTargetCheck check(stillValid);
    return inserter().insert(std::move(request), &check);
}

AnswerInsertResult DictationResults::insertAnswer(const QString& text, std::function<void()> lateFailure) {
    if (text.isEmpty())
        return AnswerInsertResult::notInserted;
    if (context().published().phase() != DictationSession::Phase::idle)
        return AnswerInsertResult::busy;
    return peers_.delivery.insertAtFocus(text, false, std::nullopt, nullptr, std::move(lateFailure)) ==
                   TextInserter::Outcome::pasted
               ? AnswerInsertResult::inserted
               : AnswerInsertResult::notInserted;
}

void DictationResults::presentTextModuleCard(const QString& text, const QString& title,
                                             const std::optional<QString>& detail,
                                             const std::optional<QUuid>& dictationID) {
    Workspace& workspace = fields().workspace();
    std::optional<RunningApplication> front = workspace.frontmostApplication();
    if (front && front->pid == workspace.ownPid())
        front.reset();
    // The card offers the module's text as plain text; the notice closes the return hold.
    Q_EMIT textNotInserted(DictationMarkers::replace(text), title, detail, dictationID, front);
}

void DictationResults::noteTextModuleFinished(const TextModule& module,
                                              const TextModuleStarter::Outcome& outcome) {
    if (std::holds_alternative<TextModuleStarter::Inserted>(outcome))
        seams().textModules.recordUse(module.id, Scheduler::current().clock().wall());
}

} // namespace zv
