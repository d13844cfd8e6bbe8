#pragma once
// The main window's places a dictation asks for, and the dictation devices' clean-up at quit.

#include <QString>

namespace zv {

// Places in the main window the controller asks for, and the devices' clean-up at quit.
class NavigationSeam {
public:
    virtual ~NavigationSeam() = default;
    virtual void showAccount() = 0;
    virtual void showHistory() = 0;
    virtual void showTranslation() = 0;
    virtual void showModuleSetup(const QString& slug) = 0;
    // False: callers leave the action out.
    virtual bool showsMicrophoneSettings() const = 0;
    virtual void showMicrophoneSettings() = 0;
    virtual void quitDeviceCleanup() = 0;
};

} // namespace zv
