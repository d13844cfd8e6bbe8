// The assistant stage of a running dictation, reached by upgrading it to an assistant request,
// and the restart of a dictation into a translation.

#include "controller/DictationPipeline.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "models/ContentModule.h"
#include "stores/SettingsStore.h"

namespace zv {

std::optional<std::optional<qsizetype>> DictationPipeline::upgradeRunningDictationToAssistant() {
    if (current().outputMode() == DictationOutputMode::panelLive)
        return std::nullopt;
    DictationSession& s = session();
    std::optional<qsizetype> suffixStart;
    if (current().outputMode() == DictationOutputMode::direct) {
        if (!liveDriver().coordinator() || !liveDriver().coordinator()->beginAssistantCollecting())
            return std::nullopt;
        // Nothing more goes into a web field: its delivery ends now, not with the dictation.
        liveDriver().coordinator()->releaseWebForAssistant();
        if (s.epochModeActive()) {
            suffixStart = s.committedText().size();
            s.setEpochAssistantSuffixStart(suffixStart);
        }
    }
    admission().noteAssistantUpgrade();
    s.markAssistantQuestion();
    openAssistantStage();
    return suffixStart;
}

void DictationPipeline::openAssistantStage() {
    if (current().assistantStage() || current().cursorStage())
        return;
    seams().panels.hideRecorder();
    hideLivePill();
    const bool listening = context_.published().phase() == DictationSession::Phase::connecting ||
                           context_.published().phase() == DictationSession::Phase::recording;
    if (openAssistantCursorStage(listening, true))
        return;
    admission().noteAssistantStage(true);
    seams().assistant.resetConversation();
    if (context_.published().phase() == DictationSession::Phase::recording)
        seams().assistant.clearAnswerDraft();
}

void DictationPipeline::showRecordingIndicator(bool assistant) {
    delivery().cancelRecorderHide();
    seams().panels.hideRecorder();
    if (current().agentCapture())
        return;
    if (current().outputMode() == DictationOutputMode::panelLive) {
        seams().assistant.attachPanelLiveMeter();
        return;
    }
    if (!assistant) {
        if (current().outputMode() == DictationOutputMode::standard)
            seams().panels.showRecorder();
        else
            showLivePill();
        return;
    }
    if (openAssistantCursorStage(true, true))
        return;
    admission().noteAssistantStage(true);
    seams().assistant.resetConversation();
}

bool DictationPipeline::openAssistantCursorStage(bool listening, bool panelAllowed) {
    const bool hadRequest = seams().assistant.hasCursorRequest();
    if (!hadRequest)
        seams().assistant.captureCursorRequest(assistantFieldContextAllowed());
    const bool haveRequest = seams().assistant.hasCursorRequest();
    if (seams().assistant.answerPanelOpen())
        return false;
    if (haveRequest && seams().assistant.openCursorStage(listening)) {
        ZVDiag::shared().count(TelemetryCounter::assistantCursorStage);
        admission().noteCursorStage(true);
        return true;
    }
    if (panelAllowed && seams().assistant.openCursorPanelStage(listening)) {
        ZVDiag::shared().count(TelemetryCounter::assistantCursorNoStage);
        admission().noteCursorStage(true);
        return true;
    }
    if (haveRequest)
        ZVDiag::shared().count(TelemetryCounter::assistantCursorNoStage);
    return false;
}

bool DictationPipeline::assistantFieldContextAllowed() const {
    if (!settings().fieldContextEnabled())
        return false;
    if (current().record().contextKey && ContentModule::lookup(*current().record().contextKey))
        return false;
    if (seams().assistant.answerPanelOpen() && !(seams().assistant.answerPanelOpenedByCapture()))
        return !(seams().assistant.conversationHasSpecialtyContext());
    return true;
}

void DictationPipeline::applyTranslationRestart() {
    const std::optional<TranslationRestart> restart = admission().takeTranslationRestart();
    if (!restart)
        return;
    const std::optional<std::int64_t> token = restart->token;
    if (restart->task)
        restart->task->cancel();
    const bool idle = context_.published().phase() == DictationSession::Phase::idle;
    const bool signedIn = context_.signedInUserID().has_value();
    const bool panel = anyOwnInputPanelVisible(seams());
    if (idle && signedIn && !panel) {
        // The same press again, now as a translation, for the field it started on.
        if (!seams().flow.startTranslationDictation())
            admission().runStartChecks(false, {}, StartCheckMember::translationRestart,
                                       admission().resolveContextKey());
        return;
    }
    hotkey().noteExternalEnd(token);
    admission().dropPendingTranslationChord();
}

} // namespace zv
