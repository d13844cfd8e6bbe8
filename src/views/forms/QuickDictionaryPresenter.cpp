#include "views/forms/QuickDictionaryPresenter.h"

#include "components/SchwebePanel.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "views/forms/FormPanel.h"
#include "views/forms/QuickDictionaryModel.h"

namespace zv {

QuickDictionaryPresenter::QuickDictionaryPresenter(QQmlEngine& engine, const ScreenSource& screens,
                                                   DictionaryStore* store)
    : engine_(engine), screens_(screens), store_(store) {}

QuickDictionaryPresenter::~QuickDictionaryPresenter() {
    closeWork_.cancel();
    selectAllWork_.cancel();
    isFinishing_ = true; // the panel's own hiding is no cancel
    panel_.reset();
}

bool QuickDictionaryPresenter::isVisible() const {
    return panel_ && panel_->isVisible();
}

void QuickDictionaryPresenter::show() {
    if (isVisible() && !isFinishing_) {
        presentFormPanel(*panel_);
        return;
    }
    if (reading_)
        return;
    if (!selection_)
        return open({});
    reading_ = true;
    selection_->read([self = QPointer(this)](std::optional<QString> text) {
        if (!self)
            return;
        self->reading_ = false;
        self->open(text.value_or(QString()));
    });
}

void QuickDictionaryPresenter::open(const QString& prefill) {
    // A panel still showing its confirmation leaves the screen with its teardown.
    teardown();
    isFinishing_ = false;
    auto* model = new QuickDictionaryModel(store_, prefill);
    connect(model, &QuickDictionaryModel::closeRequested, this, &QuickDictionaryPresenter::finish);
    panel_ = makeFormPanel(engine_, QStringLiteral("forms/QuickDictionaryPanel.qml"),
                           {{QStringLiteral("model"), QVariant::fromValue(model)},
                            {QStringLiteral("appearance"), QVariant::fromValue(appearance.data())}});
    if (!panel_) {
        delete model;
        return;
    }
    model->setParent(panel_.get());
    model_ = model;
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
            cancel();
    });
    placeFormPanel(*panel_, screens_);
    presentFormPanel(*panel_);
    if (!prefill.isEmpty())
        selectAllWork_ =
            Scheduler::current().after(MainQueue::instance(), kSelectAllDelay, [model = QPointer(model)] {
                if (model)
                    Q_EMIT model->selectAllRequested();
            });
}

void QuickDictionaryPresenter::finish(bool confirmed) {
    if (isFinishing_)
        return;
    isFinishing_ = true;
    if (!confirmed) {
        close();
        return;
    }
    closeWork_.cancel();
    closeWork_ =
        Scheduler::current().after(MainQueue::instance(), kConfirmationHold, [self = QPointer(this)] {
            if (self)
                self->close();
        });
}

void QuickDictionaryPresenter::cancel() {
    if (isFinishing_)
        return;
    isFinishing_ = true;
    close();
}

void QuickDictionaryPresenter::close() {
    isFinishing_ = true;
    teardown();
    isFinishing_ = false;
}

void QuickDictionaryPresenter::teardown() {
    closeWork_.cancel();
    selectAllWork_.cancel();
    model_ = nullptr;
    if (!panel_)
        return;
    SchwebePanel* panel = panel_.release();
    panel->disconnect(this);
    panel->hide();
    // The panel may be in one of its own handlers (Esc, a button): it goes once they returned.
    panel->deleteLater();
}

} // namespace zv
