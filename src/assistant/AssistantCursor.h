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
#include <QRectF>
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

// A screen's frame and visible frame, in points with y upwards from the bottom left of the first
// screen.
struct Screen {
    QRectF frame;
    QRectF visible;
    bool operator==(const Screen&) const = default;
};
struct Place {
    QRectF frame; // the badge window, y upwards
    bool above = false;
    bool operator==(const Place&) const = default;
};
// Beside the caret (accessibility coordinates, y downwards from the top left of the first
// screen): 7 pt below it, or above it when the capsule would leave the visible frame.
std::optional<Place> caretFrame(const AssistantCaretPoint& point, const std::vector<Screen>& screens);
// Centred near the bottom of a visible frame.
QRectF centredFrame(const QRectF& visible);
} // namespace AssistantCursorRules

// Whether the element cannot take the answer: none, a password field, or no text role that takes
// a value.
bool assistantRefusesText(FieldTextAccessor& fields, const std::optional<AXElement>& element);
// Whether the text holds a line break (U+000A to U+000D, U+0085, U+2028, U+2029).
bool containsLineBreak(const QString& text);

class AssistantCursorRequest : public QObject {
    Q_OBJECT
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

Q_SIGNALS:
    // The running read of the draft ended: what it found (none once cancelled or without a
    // permit). The callers of awaitDraft() waiting for it hear it through this.
    void draftFinished(const std::optional<AssistantFieldContext>& draft);

private:
    Task<> fetchDraft(FieldTextAccessor* fields, SelectionTarget target, std::optional<QString> category);
    void finishDraft(std::optional<AssistantFieldContext> value);

    bool draftRunning_ = false;
    std::optional<std::optional<AssistantFieldContext>> draftValue_;
    TaskScope scope_;
};

// The badge beside the caret (or centred near the bottom of the screen): where it is and what it
// shows. The window follows `panelShown`, `frame` and the published state.
// The screens as the window layer sees them.
class AssistantScreens {
public:
    virtual ~AssistantScreens() = default;
    virtual std::vector<AssistantCursorRules::Screen> screens() const = 0;
    // The visible frame of the screen under the mouse; none when unknown.
    virtual std::optional<QRectF> screenUnderMouse() const = 0;
};

class AssistantCursorPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool above READ isAbove NOTIFY changed)
    Q_PROPERTY(bool centered READ isCentered NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // The icon area: 0 level bars, 1 thinking dot, 2 check mark.
    Q_PROPERTY(int iconKind READ iconKind NOTIFY changed)
    Q_PROPERTY(double iconWidth READ iconWidth NOTIFY changed)
    // A level meter is held: the listening badge draws its level bars from it.
    Q_PROPERTY(bool hasLevelMeter READ hasLevelMeter NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kOutcomeShown{2000};
    static constexpr std::chrono::milliseconds kFadeOut{250};

    AssistantCursorState state = AssistantCursorState::listening;
    bool visible = false;
    bool above = false;
    bool centered = false;
    // The window is on screen (it stays during the fade-out).
    bool panelShown = false;
    QRectF frame;
    LevelMeter* levelMeter = nullptr;

    int stateValue() const { return int(state); }
    bool isVisible() const { return visible; }
    bool isAbove() const { return above; }
    bool isCentered() const { return centered; }
    QString label() const;
    int iconKind() const;
    double iconWidth() const;
    bool hasLevelMeter() const { return levelMeter != nullptr; }

    // The screens, and the visible frame of the one under the mouse: the window layer answers
    // while it is there (it outlives its joining, or leaves first); without it there are none.
    void setScreens(const AssistantScreens* screens) { screens_ = screens; }

    bool showAtCaret(const AssistantCaretPoint& point, AssistantCursorState state, LevelMeter* meter);
    bool showAtScreenBottom(AssistantCursorState state, LevelMeter* meter);
    void setState(AssistantCursorState state);
    void showOutcome(AssistantCursorState outcome, const std::optional<AssistantCaretPoint>& point);
    void hide(bool animated = true);
    // The room the centred badge takes above the bottom of the visible frame.
    double reservedBottomHeight() const;
    // The screens changed: a shown badge goes at once and its owner is told.
    void screensChanged();

Q_SIGNALS:
    // The screens changed under the visible badge, which went away at once.
    void hiddenByScreenChange();
    void changed();

private:
    std::vector<AssistantCursorRules::Screen> allScreens() const {
        return screens_ ? screens_->screens() : std::vector<AssistantCursorRules::Screen>();
    }
    const AssistantScreens* screens_ = nullptr;
    void present(const QRectF& frame, bool above, bool centered, AssistantCursorState state,
                 LevelMeter* meter);

    Cancellable hideWork_;
};

} // namespace zv
