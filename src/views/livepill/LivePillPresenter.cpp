#include "views/livepill/LivePillPresenter.h"

#include "foundation/MainQueue.h"
#include "views/Log.h"

#include <QPointer>

namespace zv {

LivePillPresenter::LivePillPresenter(std::shared_ptr<DictationSession> session,
                                     const PublishedDictation& phase, ScreenSource& screens,
                                     PanelWindows& windows)
    : session_(std::move(session)), screens_(screens), windows_(windows),
      model_(std::make_unique<LivePillViewModel>(session_, phase, visibility_)) {}

LivePillPresenter::~LivePillPresenter() {
    closeWork_.cancel();
    panel_.reset();
    model_.reset();
}

void LivePillPresenter::show() {
    closeWork_.cancel();
    visibility_.setClosing(false); // a close in progress is called back
    if (needsRecreate_) {
        qCInfo(lcLivePill).noquote()
            << "Live-Pille: stale-Flag (Space-Event/Wake bei verstecktem Panel) → Recreate";
        if (panel_)
            panel_->hide();
        panel_.reset();
        needsRecreate_ = false;
    }
    if (!panel_) {
        panel_ = windows_.makePanel(QStringLiteral("livepill/LivePillPanel.qml"), model_.get());
        if (panel_)
            panel_->setFlag(Qt::WindowTransparentForInput, true); // clicks reach the window underneath
    }
    if (!panel_)
        return;
    model_->refresh(); // the chips of this dictation
    if (const std::optional<ScreenInfo> screen = screenUnderMouse(screens_.layout())) {
        const QPointF origin(screen->visibleFrame.center().x() - kPanelWidth / 2,
                             screen->visibleFrame.top() + kBottomMargin);
        panel_->setPosition(screens_.windowTopLeft(origin, QSizeF(kPanelWidth, kPanelHeight)).toPoint());
    }
    panel_->show();
    panel_->raise();
    if (visibility_.isVisible())
        return;
    MainQueue::instance().async([self = QPointer(this)] {
        if (self && self->panelVisible())
            self->visibility_.setVisible(true);
    });
}

void LivePillPresenter::hide() {
    if (!panel_)
        return;
    closeWork_.cancel();
    visibility_.setClosing(true);
    closeWork_ = MainQueue::instance().asyncAfter(kCloseHold, [self = QPointer(this)] {
        if (!self)
            return;
        self->visibility_.setVisible(false);
        self->visibility_.setClosing(false);
        if (self->panel_)
            self->panel_->hide();
    });
}

void LivePillPresenter::markStaleIfHidden() {
    if (panelVisible())
        return;
    needsRecreate_ = true;
}

} // namespace zv
