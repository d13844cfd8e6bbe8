#include "views/recorder/RecorderPresenter.h"

#include "components/SchwebePanel.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "views/Log.h"
#include "views/PanelDesktop.h"

#include <QQuickItem>
#include <QRegion>

namespace zv {

RecorderPresenter::RecorderPresenter(std::shared_ptr<DictationSession> session,
                                     const PublishedDictation& phase, SettingsStore& settings,
                                     ScreenSource& screens, PanelWindows& windows, Workspace& workspace)
    : session_(std::move(session)), settings_(&settings), screens_(screens), windows_(windows),
      workspace_(workspace),
      model_(std::make_unique<RecorderViewModel>(session_, phase, settings, visibility_, geometry_)) {
    connect(&screens, &ScreenSource::changed, this, &RecorderPresenter::screensChanged);
}

RecorderPresenter::~RecorderPresenter() {
    orderOutWork_.cancel();
    closingWork_.cancel();
    panel_.reset();
    model_.reset();
}

void RecorderPresenter::ensurePanel() {
    if (panel_)
        return;
    geometry_ = notchGeometry(targetScreen(screens_.layout()));
    model_->setGeometry(geometry_);
    panel_ = windows_.makePanel(QStringLiteral("recorder/RecorderPanel.qml"), model_.get());
    if (!panel_)
        return;
    // Only the pill takes clicks: the transparent rest of the panel lets them through to the
    // window underneath, as a transparent area of a panel does elsewhere. Where no compositing
    // manager draws the clear rest the panel cuts itself to the pill's shape, round corners and
    // all, and shows nothing while the pill is faded out.
    if (auto* pill = panel_->findChild<QQuickItem*>(QStringLiteral("recorderPill"))) {
        auto* schwebe = qobject_cast<SchwebePanel*>(panel_.get());
        const auto follow = [window = panel_.get(), schwebe, pill] {
            if (schwebe && !schwebe->composited())
                return;
            const QRect area =
                pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height())).toAlignedRect();
            const QRegion mask(area.isEmpty() ? QRect(0, 0, 1, 1) : area);
            if (mask != window->mask())
                window->setMask(mask);
        };
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                            &QQuickItem::heightChanged})
            connect(pill, signal, panel_.get(), follow);
        if (schwebe)
            connect(schwebe, &SchwebePanel::compositedChanged, panel_.get(), follow);
        follow();
    }
}

void RecorderPresenter::tearDownPanel() {
    if (panel_)
        panel_->hide();
    panel_.reset();
}

void RecorderPresenter::place() {
    if (!panel_)
        return;
    const std::optional<ScreenInfo> screen = targetScreen(screens_.layout());
    if (!screen)
        return; // keeps its origin
    const QPointF origin(screen->frame.center().x() - kPanelWidth / 2,
                         screen->frame.top() + screen->frame.height() - kPanelHeight);
    panel_->setPosition(screens_.windowTopLeft(origin, QSizeF(kPanelWidth, kPanelHeight)).toPoint());
}

void RecorderPresenter::orderFront() {
    if (!panel_)
        return;
    panel_->show();
    panel_->raise();
}

void RecorderPresenter::show() {
    orderOutWork_.cancel();
    closingWork_.cancel();
    visibility_.setCollapsing(false);
    const bool wasVisible = visibility_.isVisible();
    if (needsRecreate_) {
        qCInfo(lcRecorder).noquote()
            << "Recorder-Panel: stale-Flag (Space-Event/Wake bei verstecktem Panel) → Primär-Recreate";
        tearDownPanel();
        needsRecreate_ = false;
    }
    ensurePanel();
    if (panel_) {
        place();
        orderFront();
    }
    // The pill renders collapsed in the freshly ordered panel and opens one turn later.
    if (!visibility_.isVisible())
        MainQueue::instance().async([self = QPointer(this)] {
            if (self && self->panelVisible())
                self->visibility_.setVisible(true);
        });
    if (!wasVisible)
        MainQueue::instance().async([self = QPointer(this)] {
            if (self)
                self->checkActiveSpace();
        });
}

void RecorderPresenter::checkActiveSpace() {
    if (!panelVisible())
        return;
    if (panelOnActiveDesktop(&workspace_, *panel_)) {
        qCInfo(lcRecorder).noquote() << "Recorder-Panel sichtbar, isOnActiveSpace=true";
        return;
    }
    MainQueue::instance().asyncAfter(kSettleDelay, [self = QPointer(this)] {
        if (self)
            self->settleCheck();
    });
}

void RecorderPresenter::settleCheck() {
    if (!panelVisible())
        return;
    if (panelOnActiveDesktop(&workspace_, *panel_)) {
        qCInfo(lcRecorder).noquote()
            << "Recorder-Panel onActiveSpace=true (nach Settle; erster Read war Caveat)";
        return;
    }
    qCInfo(lcRecorder).noquote() << "Recorder-Panel verwaist (isOnActiveSpace=false ×2) → Backup-Recreate";
    tearDownPanel();
    ensurePanel();
    place();
    orderFront();
    needsRecreate_ = false;
}

void RecorderPresenter::hide() {
    orderOutWork_.cancel();
    closingWork_.cancel();
    closingWork_ = MainQueue::instance().asyncAfter(kStageADelay, [self = QPointer(this)] {
        if (self)
            self->beginCollapse();
    });
}

void RecorderPresenter::beginCollapse() {
    if (!panelVisible())
        return;
    visibility_.setCollapsing(true);
    orderOutWork_ = MainQueue::instance().asyncAfter(kStageBHold, [self = QPointer(this)] {
        if (!self)
            return;
        self->visibility_.setVisible(false);
        self->visibility_.setCollapsing(false);
        if (self->panel_)
            self->panel_->hide();
    });
}

void RecorderPresenter::markStaleIfHidden() {
    if (panelVisible())
        return;
    needsRecreate_ = true;
    qCDebug(lcRecorder).noquote()
        << "Recorder-Panel: Space-Event/Wake bei verstecktem Panel → stale markiert";
}

void RecorderPresenter::screensChanged() {
    markStaleIfHidden();
    if (needsRecreate_)
        return; // the next show rebuilds
    geometry_ = notchGeometry(targetScreen(screens_.layout()));
    model_->setGeometry(geometry_);
    if (panelVisible())
        place();
}

} // namespace zv
