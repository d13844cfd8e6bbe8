#pragma once
// The assistant as a dictation asks for it, on the assistant's session controller. The seam keeps what
// belongs to one dictation: the capture of the place at the cursor taken at its start, and the answers handed
// to its insertion (which come back here when the insertion fails or is confirmed).

#include "assistant/AssistantSessionController.h"
#include "controller/ControllerSeams.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace zv {

class DictationSession;
class FieldTextAccessor;

class DictationAssistant final : public AssistantSeam {
public:
    DictationAssistant(AssistantSessionController* assistant, FieldTextAccessor* fields,
                       std::weak_ptr<DictationSession> session);

    bool isAnswerInputFocused() const override;
    void respondToRequest(const QString& question, const QString& token,
                          const std::optional<QString>& moduleSlug, Done done) override;
    void askInPanel(const QString& question, const QString& token, const std::optional<QString>& moduleSlug,
                    Done done) override;
    void presentDictatedAnswer(const QString& answer) override;
    std::optional<AssistantReplacement> takePendingReplace(const QString& text) override;
    std::optional<AssistantReplacement> pendingReplace() const override;
    bool deliverAnswer(const AssistantReplacement& replacement) override;
    void withdrawFallbackPanel(const AssistantReplacement& replacement) override;
    void confirmCursorPaste(const AssistantReplacement& replacement) override;
    std::optional<AnswerLiveDictation> answerLiveDictation() const override;
    void setAnswerLiveDictation(AnswerLiveDictation state) override;
    void attachPanelLiveMeter() override;
    bool answerPanelExists() const override;
    std::optional<bool> answerPanelHasContent() const override;
    void hideAnswerPanel() override;
    void setCursorBadge(CursorBadge badge) override;
    void endCursorSession(bool waitForPaste) override;
    bool endCaptureStage() override;
    void clearTransientState() override;
    void resetStageFlags() override;
    bool appendToQuestion(const QString& text) override;
    void endLiveDictation(bool followUp) override;
    void resetConversation() override;
    void clearAnswerDraft() override;
    bool hasCursorRequest() const override;
    void captureCursorRequest(bool fieldContextAllowed) override;
    bool answerPanelOpen() const override;
    bool answerPanelOpenedByCapture() const override;
    bool conversationHasSpecialtyContext() const override;
    bool openCursorStage(bool listening) override;
    bool openCursorPanelStage(bool listening) override;
    bool restartCursorStageAtScreen(bool listening) override;
    void handOverCursorQuestionToPanel(bool listening) override;
    void cancel() override;
    void cancelCursorRequestFetch() override;
    std::optional<QString> readSelectedText() const override;

private:
    using Record = AssistantSessionController::PendingReplace;
    static constexpr std::size_t kKeptRecords = 8;

    AssistantReplacement replacement(const Record& record) const;
    std::optional<Record> recordFor(const AssistantReplacement& replacement) const;
    LevelMeter* meter() const;
    void hidePanelQuietly();

    QPointer<AssistantSessionController> assistant_;
    FieldTextAccessor* fields_;
    std::weak_ptr<DictationSession> session_;
    std::shared_ptr<AssistantCursorRequest> cursorRequest_;
    // Answers handed to an insertion, newest last.
    std::vector<Record> handedOut_;
};

} // namespace zv
