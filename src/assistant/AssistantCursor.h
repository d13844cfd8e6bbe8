#pragma once
// The assistant at the text cursor: the capture of the place where the answer may go (taken when
// the assistant dictation starts), the background read of the field's text as context for the
// question, the rules and measures shared with the badge, and the badge's presenter.

#include "fields/AssistantFieldReads.h"
#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "networking/LLMTypes.h"
#include "platform/workspace/Workspace.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class FieldTextAccessor;
class LearningReadPermit;
class LevelMeter;

enum class AssistantCursorState { listening, thinking, inserted, replaced };

namespace AssistantCursorRules {
struct Metrics {
    QSizeF window;
    double capsuleHeight = 0;
    double gap = 0;
    double margin = 0;
    double leadIn = 0;
    double fallbackBottomMargin = 0;
};
inline const Metrics kBadge{QSizeF(340, 114), 34, 7, 40, 16, 16};
bool looksLikePlaceholder(const QString& value, bool isWebContent, const std::optional<QString>& placeholder);
} // namespace AssistantCursorRules

// Whether the element cannot take the answer: none, a password field, or no text role that takes
// a value.
bool assistantRefusesText(FieldTextAccessor& fields, const std::optional<AXElement>& element);
// Whether the text holds a line break (U+000A to U+000D, U+0085, U+2028, U+2029).
bool containsLineBreak(const QString& text);

class AssistantCursorRequest {
public:
    static constexpr std::chrono::milliseconds kCaptureBudget{150};
    static constexpr std::chrono::milliseconds kDraftTextLimit{450};
    static constexpr std::chrono::milliseconds kNeighbourLimit{600};

    // The place at the cursor of the front application, or nothing (our own application in front,
    // a read beyond its budget, the front application changed meanwhile).
    static std::shared_ptr<AssistantCursorRequest> capture(FieldTextAccessor& fields, bool fetchDraft);
    // The category sent with the field's text: "email", "messaging", "coding", "notes" or "".
    static AssistantFieldContext makeFieldContext(const AssistantDraftText& draft,
                                                  const std::optional<QString>& category);

    RunningApplication app;
    std::optional<SelectionTarget> target;
    bool acceptsText = false;
    std::optional<AssistantCaretPoint> caretPoint;
    std::shared_ptr<LearningReadPermit> permit;

    bool hasDraft() const { return draftRunning_ || draftValue_.has_value(); }
    // The draft once read (nothing without one, or once cancelled); answers on the main thread.
    void awaitDraft(std::function<void(std::optional<AssistantFieldContext>)> done);
    void cancelDraft();
    // Starts the background read of the field's text.
    void startDraft(FieldTextAccessor& fields, std::optional<QString> category);

private:
    Task<> fetchDraft(FieldTextAccessor* fields, SelectionTarget target, std::optional<QString> category);
    void finishDraft(std::optional<AssistantFieldContext> value);

    bool draftRunning_ = false;
    std::optional<std::optional<AssistantFieldContext>> draftValue_;
    std::vector<std::function<void(std::optional<AssistantFieldContext>)>> waiters_;
    TaskScope scope_;
};

// The badge beside the caret (or at the bottom of the screen). Where it goes on screen is the
// window's business; this decides whether it can be shown and what it shows.
class AssistantCursorPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kOutcomeShown{2000};

    AssistantCursorState state = AssistantCursorState::listening;
    bool visible = false;
    std::optional<AssistantCaretPoint> place; // none at the bottom of the screen
    LevelMeter* levelMeter = nullptr;

    // Whether a screen exists to show the badge on (the window layer answers).
    std::function<bool()> hasScreen;
    std::function<void()> onScreensChanged;

    bool showAtCaret(const AssistantCaretPoint& point, AssistantCursorState state, LevelMeter* meter);
    bool showAtScreenBottom(AssistantCursorState state, LevelMeter* meter);
    void setState(AssistantCursorState state);
    void showOutcome(AssistantCursorState outcome, const std::optional<AssistantCaretPoint>& point);
    void hide();

Q_SIGNALS:
    void changed();

private:
    Cancellable hideTimer_;
};

} // namespace zv
