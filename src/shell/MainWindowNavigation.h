#pragma once
// The main window's pages a dictation asks for, through the router and the app delegate once the
// one-time wiring joined them; and the dictation devices' lights at quit.

#include "shell/NavigationSeam.h"
#include <QPointer>

namespace zv {

class AppDelegate;
class AppRouter;
class DictationDeviceController;

// The main window's pages the controller asks for, once the one-time wiring joined the router and
// the delegate; and the dictation devices' lights at quit, once their entries are wired.
class MainWindowNavigation final : public NavigationSeam {
public:
    void wire(QPointer<AppRouter> router, QPointer<AppDelegate> delegate);
    void wireDevices(QPointer<DictationDeviceController> devices) { devices_ = std::move(devices); }

    void showAccount() override;
    void showHistory() override;
    void showTranslation() override;
    void showModuleSetup(const QString& slug) override;
    bool showsMicrophoneSettings() const override { return wired_; }
    void showMicrophoneSettings() override;
    void quitDeviceCleanup() override;

private:
    void showMainWindow();
    bool wired_ = false;
    QPointer<AppRouter> router_;
    QPointer<AppDelegate> delegate_;
    QPointer<DictationDeviceController> devices_;
};

} // namespace zv
