#pragma once
// Where the agent panel, its edge grabber and its popup menu go, in the system's own coordinates:
// points, y upwards, origin at the bottom left of the primary screen. The windows convert once.

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace zv {

// ---- The panel ----

struct AgentPanelLage {
    static constexpr double kWidth = 400;
    static constexpr double kMargin = 24;
    static constexpr double kMinHeight = 96;
    static constexpr double kGap = 12;
    static constexpr double kSaveDistance = 12;

    // Visible frames of the screens in their order.
    std::vector<QRectF> screens;
    // The screen under the pointer (first placement) or the panel's own one; may be none.
    std::optional<QRectF> currentScreen;
    // "agentPanel.topLeft".
    std::optional<QPointF> savedTopLeft;
    // The next placement is a fresh one (after a hide).
    bool ersteLage = true;
    // The corner the presenter itself last gave the panel.
    std::optional<QPointF> letzteEigeneEcke;
    // Frames of the other visible answer and agent panels, in window order.
    std::vector<QRectF> otherPanels;
    double contentHeight = kMinHeight;
};

struct AgentPanelRahmen {
    QRectF frame;
    QPointF topLeft;
    bool operator==(const AgentPanelRahmen&) const = default;
};

// None when there is no screen to place the panel on.
std::optional<AgentPanelRahmen> agentPanelRahmen(const AgentPanelLage& in);
// How far the card list may grow before it scrolls, for the visible frame under the pointer.
double agentPanelListenHoehe(const std::optional<QRectF>& screenUnderMouse);
// A move of the panel by the user is remembered when it lies 12 pt or more from the presenter's own.
bool agentPanelBewegungMerken(QPointF corner, const std::optional<QPointF>& letzteEigeneEcke);
// The first visible frame, enlarged by 1 pt on every side, that holds `point`.
std::optional<QRectF> agentScreenHolding(const std::vector<QRectF>& screens, QPointF point);

// ---- The edge grabber ----

enum class AgentGreiferSeite { rechts, links };

struct AgentGreiferLage {
    AgentGreiferSeite seite = AgentGreiferSeite::rechts;
    QRectF frame; // the screen's visible frame
    bool operator==(const AgentGreiferLage&) const = default;
};

struct AgentGreiferMasse {
    static constexpr double kWidth = 36;
    static constexpr double kHeight = 112;
    static constexpr double kHalf = 56;
    // The voice zone: 7 to 33 pt below the top edge.
    static constexpr double kZoneTop = 7;
    static constexpr double kZoneBottom = 33;
    static constexpr double kDragThreshold = 3;
};

// Side and visible frame: the saved panel corner's screen, else the one under the pointer.
std::optional<AgentGreiferLage> agentGreiferLage(const std::optional<QPointF>& savedTopLeft,
                                                 const std::vector<QRectF>& screens,
                                                 const std::optional<QRectF>& screenUnderMouse);
// The tab's frame at `anteil` of the visible frame's height, measured from the bottom.
QRectF agentGreiferRahmen(const AgentGreiferLage& lage, double anteil);
// The share while dragging by `dy` (y up) from `startAnteil`; none when the frame is too low.
std::optional<double> agentGreiferZugAnteil(const QRectF& visibleFrame, double dy, double startAnteil);
// Whether a point `vonOben` points below the tab's top edge lies in the voice zone.
bool agentGreiferInZone(double vonOben, double x);

// ---- The popup menu ----

struct AgentMenueMasse {
    static constexpr double kWidth = 300;
    static constexpr double kRow = 30;
    static constexpr double kSpacer = 8;
    static constexpr double kPadding = 4;
    static constexpr double kEdge = 4;
    static constexpr double kPointerX = 8;
};

// The menu's frame for a pointer and the working area of its screen (none: 1440 × 900 at 0, 0).
QRectF agentMenueRahmen(QPointF pointer, const std::optional<QRectF>& workingArea, double height);

} // namespace zv
