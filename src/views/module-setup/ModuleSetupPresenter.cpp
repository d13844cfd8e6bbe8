#include "views/module-setup/ModuleSetupPresenter.h"

#include <utility>

#include "foundation/UserDefaults.h"
#include "stores/AppRouter.h"
#include "stores/SettingsStore.h"

namespace zv {

ModuleSetupPresenter::ModuleSetupPresenter(AppRouter& router, std::unique_ptr<ModuleSetupCardModel> card,
                                           bool followsRouter)
    : router_(router), card_(std::move(card)), followsRouter_(followsRouter) {
    connect(card_.get(), &ModuleSetupCardModel::closeRequested, this, &ModuleSetupPresenter::closeCard);
    if (!followsRouter_)
        return;
    connect(&router_, &AppRouter::moduleSetupRequestChanged, this, &ModuleSetupPresenter::present);
    present();
}

void ModuleSetupPresenter::show(const QString& slug, bool withWelcome) {
    const ContentModule* module = ContentModule::find(slug);
    if (!module)
        return;
    if (shown_)
        card_->disappear();
    shown_ = true;
    ++presentation_;
    shownByCaller_ = true;
    card_->open(*module, withWelcome);
    Q_EMIT shownChanged();
}

void ModuleSetupPresenter::hide() {
    if (!shown_)
        return;
    card_->disappear();
    shown_ = false;
    shownByCaller_ = false;
    Q_EMIT shownChanged();
}

ModuleSetupPresenter::~ModuleSetupPresenter() {
    card_->disappear();
}

void ModuleSetupPresenter::present() {
    if (shown_)
        return;
    const auto& request = router_.moduleSetupRequest();
    if (!request)
        return;
    const ContentModule* module = ContentModule::find(request->slug);
    if (!module)
        return; // left in the router; nothing to show for it
    shown_ = true;
    ++presentation_;
    card_->open(*module, request->withWelcome);
    Q_EMIT shownChanged();
}

void ModuleSetupPresenter::closeCard() {
    if (!shown_)
        return;
    if (!followsRouter_) {
        // Whoever opened the card records the close and takes it down.
        if (std::exchange(shownByCaller_, false))
            Q_EMIT cardClosed();
        return;
    }
    const QString slug = card_->slug();
    card_->disappear();
    shown_ = false;
    Q_EMIT shownChanged();
    card_->settingsDefaults().setBool(QStringLiteral("welcomeShown.") + slug, true);
    if (const auto& request = router_.moduleSetupRequest(); request && request->slug == slug)
        router_.clearModuleSetupRequest();
    else
        present();
}

} // namespace zv
