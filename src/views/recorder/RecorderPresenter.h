#pragma once
// The window side of the notch recorder: the never-key panel at the top centre of the recorder's
// screen, its show and two-stage hide, and the rebuild of a panel that was hidden while the
// desktop changed under it (a wake, changed screens) or that did not land on the visible desktop.

#include "components/ScreenGeometry.h"
#include "foundation/Cancellable.h"
#include "views/PanelWindows.h"
#include "views/recorder/RecorderViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

namespace zv {

class SettingsStore;
class Workspace;

class RecorderPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr double kPanelWidth = 620;
    static constexpr double kPanelHeight = 400;
    static constexpr Duration kStageADelay = std::chrono::milliseconds(240);
    static constexpr Duration kStageBHold = std::chrono::milliseconds(400);
    static constexpr Duration kSettleDelay = std::chrono::milliseconds(100);

    // `phase` is the dictation's phase as the pipeline publishes it; it and `workspace` (which
    // tells the desktop a shown panel is on) outlive the presenter.
    RecorderPresenter(std::shared_ptr<DictationSession> session, const PublishedDictation& phase,
                      SettingsStore& settings, ScreenSource& screens, PanelWindows& windows,
                      Workspace& workspace);
    ~RecorderPresenter() override;

    void show();
    void hide();
    RecorderVisibility& visibility() { return visibility_; }
    const NotchGeometry& geometry() const { return geometry_; }
    QQuickWindow* panel() const { return panel_.get(); }
    RecorderViewModel& viewModel() const { return *model_; }
    bool needsRecreate() const { return needsRecreate_; }

    // The desktop changed (a wake, the screens woke): a hidden panel is rebuilt on its next show.
    void markStaleIfHidden();
    // The screens' arrangement or sizes changed.
    void screensChanged();

private:
    bool panelVisible() const { return panel_ && panel_->isVisible(); }
    void ensurePanel();
    void tearDownPanel();
    void place();
    void orderFront();
    void checkActiveSpace();
    void settleCheck();
    void beginCollapse();

    std::shared_ptr<DictationSession> session_;
    QPointer<SettingsStore> settings_;
    ScreenSource& screens_;
    PanelWindows& windows_;
    Workspace& workspace_;
    RecorderVisibility visibility_;
    NotchGeometry geometry_ = NotchGeometry::fallback();
    std::unique_ptr<RecorderViewModel> model_; // for the whole run; each panel shows it
    std::unique_ptr<QQuickWindow> panel_;
    bool needsRecreate_ = false;
    Cancellable orderOutWork_;
    Cancellable closingWork_;
};

} // namespace zv
