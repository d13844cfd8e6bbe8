#pragma once
// Where the answer panel goes and how tall it is, in the system's own coordinates: points, y
// upwards, origin at the bottom left of the primary screen. The window converts once.

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace zv {

struct AnswerPanelPlacement {
    static constexpr double kWidth = 420;
    static constexpr double kMinHeight = 200;
    static constexpr double kMargin = 24;
    static constexpr double kSideBySideGap = 12;
    static constexpr double kSaveDistance = 12;

    // Visible frames of the screens in the system's order.
    std::vector<QRectF> screens;
    // The screen the panel is on (after its first placement) or the one under the mouse.
    std::optional<QRectF> currentScreen;
    // "answerPanel.topLeft".
    std::optional<QPointF> savedTopLeft;
    bool didInitialLayout = false;
    double panelMinX = 0;
    // Frames of other visible answer and agent panels.
    std::vector<QRectF> otherPanels;
    double contentHeight = kMinHeight;
};

struct AnswerPanelFrame {
    QRectF frame;
    QPointF topLeft;
    bool operator==(const AnswerPanelFrame&) const = default;
};

// None when there is no screen to place it on.
std::optional<AnswerPanelFrame> answerPanelFrame(const AnswerPanelPlacement& in);
// Whether a move of the panel by the user is remembered: 12 pt or more from where the layout put it.
bool answerPanelMoveIsSaved(QPointF topLeft, const std::optional<QPointF>& lastProgrammaticTopLeft);

// y-up points and Qt's y-down global coordinates, for a primary screen `primaryHeight` high.
QRectF flippedRect(const QRectF& rect, double primaryHeight);

} // namespace zv
