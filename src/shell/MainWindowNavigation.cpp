#include "shell/MainWindowNavigation.h"

#include "devices/DictationDeviceController.h"
#include "shell/AppDelegate.h"
#include "stores/AppRouter.h"

namespace zv {

void MainWindowNavigation::wire(QPointer<AppRouter> router, QPointer<AppDelegate> delegate) {
    router_ = std::move(router);
    delegate_ = std::move(delegate);
    wired_ = true;
}

void MainWindowNavigation::showMainWindow() {
    if (delegate_)
        delegate_->showMainWindow();
}

void MainWindowNavigation::showAccount() {
    if (!wired_)
        return;
    if (router_)
        router_->showPage(MainDestination::konto);
    showMainWindow();
}

void MainWindowNavigation::showHistory() {
    if (!wired_)
        return;
    if (router_)
        router_->showPage(MainDestination::start);
    showMainWindow();
}

void MainWindowNavigation::showTranslation() {
    if (!wired_)
        return;
    if (router_)
        router_->showPage(MainDestination::uebersetzung);
    showMainWindow();
}

void MainWindowNavigation::showModuleSetup(const QString& slug) {
    if (!wired_)
        return;
    if (router_)
        router_->setUpModule(slug);
    showMainWindow();
}

void MainWindowNavigation::showMicrophoneSettings() {
    if (!wired_)
        return;
    if (router_)
        router_->openSettings({SettingsCategory::Kind::audioEingang, {}});
    showMainWindow();
}

void MainWindowNavigation::quitDeviceCleanup() {
    if (devices_)
        devices_->lightsOff();
}

} // namespace zv
