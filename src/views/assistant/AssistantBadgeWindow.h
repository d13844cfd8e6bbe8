#pragma once
// The window of the assistant's badge at the text cursor: shown while the presenter has it on
// screen, at the presenter's frame, never focused and letting every click through. It also
// answers the presenter's questions about the screens and reports screen changes.

#include "assistant/AssistantCursor.h"
#include "components/LevelBars.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QQuickWindow;

namespace zv {

class AssistantCursorPresenter;
class PanelWindows;
class ScreenSource;

class AssistantBadgeWindow : public QObject, public AssistantScreens {
    Q_OBJECT

public:
    static constexpr const char* kViewFile = "assistant/AssistantBadge.qml";

    // The window is made by `windows`; the display under the pointer comes from `screens`.
    AssistantBadgeWindow(AssistantCursorPresenter& presenter, PanelWindows& windows, ScreenSource& screens);
    ~AssistantBadgeWindow() override;

    QQuickWindow* window() const { return window_.get(); }
    // The desktop's screens, flipped to the badge's coordinates, and the one under the mouse.
    std::vector<AssistantCursorRules::Screen> screens() const override;
    std::optional<QRectF> screenUnderMouse() const override;
    // What the badge's level bars read: the presenter's meter while it holds one.
    LevelSource* levelSource() { return &level_; }

private:
    void follow();

    QPointer<AssistantCursorPresenter> presenter_;
    PanelWindows& windows_;
    ScreenSource& screenSource_;
    std::unique_ptr<QQuickWindow> window_;
    LevelSource level_;
};

} // namespace zv
