#include "views/forms/FeedbackPresenter.h"

#include "components/SchwebePanel.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "views/forms/FormPanel.h"

namespace zv {

FeedbackPresenter::FeedbackPresenter(QQmlEngine& engine, const ScreenSource& screens,
                                     FeedbackModel::Services services)
    : engine_(engine), screens_(screens), model_(std::make_unique<FeedbackModel>(std::move(services))) {
    connect(model_.get(), &FeedbackModel::sent, this, [this] {
        Q_EMIT sent();
        closeAfterSend();
    });
    connect(model_.get(), &FeedbackModel::cancelRequested, this, [this] { hide(false); });
}

FeedbackPresenter::~FeedbackPresenter() {
    closeWork_.cancel();
    panel_.reset();
}

bool FeedbackPresenter::isVisible() const {
    return panel_ && panel_->isVisible();
}

void FeedbackPresenter::show(FeedbackContext context) {
    model_->prepare(context);
    if (isVisible()) {
        presentFormPanel(*panel_);
        return;
    }
    build();
    if (!panel_)
        return;
    placeFormPanel(*panel_, screens_);
    presentFormPanel(*panel_);
}

void FeedbackPresenter::build() {
    teardown();
    panel_ = makeFormPanel(engine_, QStringLiteral("forms/FeedbackPanel.qml"),
                           {{QStringLiteral("model"), QVariant::fromValue(model_.get())},
                            {QStringLiteral("appearance"), QVariant::fromValue(appearance.data())}});
    if (!panel_)
        return;
    wasKey_ = false;
    // A click elsewhere (the panel resigns the keyboard while it is up) cancels.
    connect(panel_.get(), &QWindow::activeChanged, this, [this, panel = panel_.get()] {
        if (panel != panel_.get())
            return;
        if (panel->isActive()) {
            wasKey_ = true;
            return;
        }
        if (wasKey_ && panel->isVisible())
            model_->cancel();
    });
}

void FeedbackPresenter::teardown() {
    closeWork_.cancel();
    if (!panel_)
        return;
    SchwebePanel* panel = panel_.release();
    panel->disconnect(this);
    panel->hide();
    // The panel may be in one of its own handlers (Esc, a button): it goes once they returned.
    panel->deleteLater();
}

void FeedbackPresenter::hide(bool resetDraft) {
    const FeedbackModel::Phase phase = model_->phase();
    teardown();
    if (resetDraft || phase == FeedbackModel::Phase::Sent)
        model_->reset();
}

void FeedbackPresenter::closeAfterSend() {
    if (!isVisible()) {
        model_->reset();
        return;
    }
    closeWork_.cancel();
    closeWork_ =
        Scheduler::current().after(MainQueue::instance(), kConfirmationHold, [self = QPointer(this)] {
            if (self)
                self->hide(true);
        });
}

} // namespace zv
