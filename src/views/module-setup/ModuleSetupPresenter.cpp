#include "views/module-setup/ModuleSetupPresenter.h"

namespace zv {

ModuleSetupPresenter::ModuleSetupPresenter(std::unique_ptr<ModuleSetupCardModel> card)
    : card_(std::move(card)) {
    connect(card_.get(), &ModuleSetupCardModel::closeRequested, this, [this] {
        if (shown_)
            Q_EMIT cardClosed();
    });
}

ModuleSetupPresenter::~ModuleSetupPresenter() {
    card_->disappear();
}

void ModuleSetupPresenter::show(const QString& slug, bool withWelcome) {
    const ContentModule* module = ContentModule::find(slug);
    if (!module)
        return;
    if (shown_)
        card_->disappear();
    shown_ = true;
    ++presentation_;
    card_->open(*module, withWelcome);
    Q_EMIT shownChanged();
}

void ModuleSetupPresenter::hide() {
    if (!shown_)
        return;
    card_->disappear();
    shown_ = false;
    Q_EMIT shownChanged();
}

} // namespace zv
