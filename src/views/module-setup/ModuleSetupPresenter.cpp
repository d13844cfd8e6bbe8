#include "views/module-setup/ModuleSetupPresenter.h"

#include "foundation/UserDefaults.h"
#include "stores/AppRouter.h"
#include "stores/SettingsStore.h"

namespace zv {

ModuleSetupPresenter::ModuleSetupPresenter(AppRouter& router, std::unique_ptr<ModuleSetupCardModel> card)
    : router_(router), card_(std::move(card)) {
    connect(&router_, &AppRouter::moduleSetupRequestChanged, this, &ModuleSetupPresenter::present);
    present();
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
    card_->open(*module, request->withWelcome, [self = QPointer(this)] {
        if (self)
            self->closeCard();
    });
    Q_EMIT shownChanged();
}

void ModuleSetupPresenter::closeCard() {
    if (!shown_)
        return;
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
