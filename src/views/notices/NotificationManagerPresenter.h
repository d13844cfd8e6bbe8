#pragma once
// The notice panel: a floating panel that never takes the focus, rebuilt from each stack the
// reporter hands over, sized to its content and placed on the display under the pointer, at the
// top right or centred at the bottom (above the live pill or the cursor badge when they show).

#include "models/DisplayEnums.h"
#include "notices/NotificationStack.h"

#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>

class QQmlEngine;

namespace zv {

class Appearance;
class DictationPipeline;
class NoticeStackModel;
class ScreenSource;
class SettingsStore;

// What the notice panel reads of its surroundings each time it shows or places itself.
class NoticePanelSurroundings {
public:
    virtual ~NoticePanelSurroundings() = default;
    // Without an engine no panel shows.
    virtual QQmlEngine* engine() const = 0;
    // The stored appearance mode's raw value ("system", "light", "dark").
    virtual QString appearanceMode() const = 0;
    virtual NotificationPosition position() const = 0;
    // The room kept free at the bottom of the display.
    virtual double bottomInset() const = 0;
    // The visible frame of the display under the pointer (points, y up); none without one.
    virtual std::optional<QRectF> visibleFrame() const = 0;
    // A window's top-left corner in Qt's coordinates for a bottom-left origin (y up).
    virtual QPointF windowTopLeft(QPointF origin, QSizeF size) const = 0;
    // The pointer (points, y up); none without displays.
    virtual std::optional<QPointF> mouse() const = 0;
};

// The running program's surroundings of the notice panel. The panel exists before the appearance,
// the displays and the dictation pipeline do: each is attached once it exists, and until then (or
// once it is gone) the panel answers as it does without it: the system appearance, no room at the
// bottom, no display.
class LiveNoticePanelSurroundings final : public NoticePanelSurroundings {
public:
    LiveNoticePanelSurroundings(QQmlEngine* engine, SettingsStore* settings);

    void attachAppearance(Appearance* appearance);
    void attachScreens(ScreenSource* screens);
    // The live pill and the cursor badge: the notices at the bottom centre stand above them.
    void attachPipeline(DictationPipeline* pipeline);

    QQmlEngine* engine() const override;
    QString appearanceMode() const override;
    NotificationPosition position() const override;
    double bottomInset() const override;
    std::optional<QRectF> visibleFrame() const override;
    QPointF windowTopLeft(QPointF origin, QSizeF size) const override;
    std::optional<QPointF> mouse() const override;

private:
    QPointer<QQmlEngine> engine_;
    QPointer<SettingsStore> settings_;
    QPointer<Appearance> appearance_;
    QPointer<ScreenSource> screens_;
    QPointer<DictationPipeline> pipeline_;
};

class NotificationManagerPresenter final : public NoticePanelPresenter {
public:
    explicit NotificationManagerPresenter(const NoticePanelSurroundings& surroundings);
    ~NotificationManagerPresenter() override;

    void show(NotificationStackView view) override;
    void hide() override;
    bool isMouseOverExpandedCard(const NotificationEvent& event) const override;

    QQuickWindow* panel() const { return panel_.data(); }
    // The panel's frame as last placed (points, y up).
    std::optional<QRectF> panelFrame() const { return frame_; }
    // Places the panel anew: the room kept at the bottom changes while it is on screen.
    void position();

private:
    const NoticePanelSurroundings& surroundings_;
    QPointer<QQuickWindow> panel_;
    std::unique_ptr<NoticeStackModel> model_;
    std::optional<QRectF> frame_;
};

} // namespace zv
