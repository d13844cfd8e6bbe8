#pragma once
// The window side of the live pill: the never-key, click-through panel near the bottom of the
// screen under the pointer, its show (emerging one main-queue turn later) and its close, and the
// rebuild of a panel that was hidden while the desktop changed under it.

#include "components/ScreenGeometry.h"
#include "foundation/Cancellable.h"
#include "views/PanelWindows.h"
#include "views/livepill/LivePillViewModel.h"

#include <QObject>
#include <QQuickWindow>

#include <functional>
#include <memory>

namespace zv {

class LivePillPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr double kPanelWidth = 360;
    static constexpr double kPanelHeight = 96;
    static constexpr double kBottomMargin = 26;
    static constexpr Duration kCloseHold = std::chrono::milliseconds(340);

    // `phase` is the dictation's phase as the pipeline publishes it; it outlives the presenter.
    LivePillPresenter(std::shared_ptr<DictationSession> session, const PublishedDictation& phase,
                      ScreenSource& screens, PanelWindows& windows);
    ~LivePillPresenter() override;

    void show();
    void hide();
    LivePillVisibility& visibility() { return visibility_; }
    QQuickWindow* panel() const { return panel_.get(); }
    LivePillViewModel& viewModel() const { return *model_; }
    bool needsRecreate() const { return needsRecreate_; }

    // The desktop changed (a wake, the screens woke): a hidden panel is rebuilt on its next show.
    void markStaleIfHidden();

private:
    bool panelVisible() const { return panel_ && panel_->isVisible(); }

    std::shared_ptr<DictationSession> session_;
    ScreenSource& screens_;
    PanelWindows& windows_;
    LivePillVisibility visibility_;
    std::unique_ptr<LivePillViewModel> model_;
    std::unique_ptr<QQuickWindow> panel_;
    bool needsRecreate_ = false;
    Cancellable closeWork_;
};

} // namespace zv
