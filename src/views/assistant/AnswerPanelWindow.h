#pragma once
// The answer panel's window: built when the presenter shows the panel and dropped when it hides
// it. It sizes the window to the height the view asks for, places it at the top right of the
// screen under the mouse or where the user last dragged it ("answerPanel.topLeft"), follows
// screen changes, and reports whether the question field has the keyboard.

#include "views/assistant/AnswerPanelGeometry.h"
#include "views/assistant/PanelsBeside.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QQuickWindow;

namespace zv {

class AnswerPresenter;
class AnswerViewModel;
class PanelWindows;
class Pasteboard;
class ScreenSource;
class UserDefaults;

class AnswerPanelWindow : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kTopLeftKey = "answerPanel.topLeft";

    static constexpr const char* kViewFile = "assistant/AnswerPanel.qml";

    // The window is made by `windows`; without a place of its own it opens on the display under
    // the pointer, from `screens`.
    AnswerPanelWindow(AnswerPresenter& presenter, UserDefaults& defaults, Pasteboard* pasteboard,
                      PanelWindows& windows, ScreenSource& screens);
    ~AnswerPanelWindow() override;

    QQuickWindow* window() const { return window_.get(); }
    AnswerViewModel* view() const { return view_.get(); }
    // Other panels that the first placement steps aside for; none: it steps aside for nothing.
    // They outlive this window or are unset before they go.
    void stepAsideFor(const PanelsBeside* panels) { beside_ = panels; }

    void layout(double contentHeight);
    std::optional<QPointF> savedTopLeft() const;

private:
    void build();
    void drop();
    void windowMoved();
    void updateInputFocus();
    std::vector<QRectF> screens() const;
    double primaryHeight() const;

    QPointer<AnswerPresenter> presenter_;
    UserDefaults& defaults_;
    Pasteboard* pasteboard_;
    PanelWindows& windows_;
    const PanelsBeside* beside_ = nullptr;
    ScreenSource& screenSource_;
    // The view's state of one window; cleared when the window goes.
    std::unique_ptr<AnswerViewModel> view_;
    std::unique_ptr<QQuickWindow> window_;
    // Dropped windows until their deferred deletion.
    std::vector<QPointer<QQuickWindow>> leaving_;
    double lastContentHeight_ = 200;
    bool didInitialLayout_ = false;
    bool programmaticMove_ = false;
    std::optional<QPointF> lastProgrammaticTopLeft_;
    std::vector<QMetaObject::Connection> screenWatch_;
};

} // namespace zv
