#pragma once
// How the status menu and the dictation devices reach the dictation controller: the menu's
// dictation and field-anchor rows, and every button of the dictation devices. Each entry holds the
// controller weakly: a command or press after the controller went does nothing (a press is
// answered as refused for a signed-out user).

#include "shell/StatusMenu.h"

#include <QPointer>

namespace zv {

class DictationController;
class DictationDeviceController;

// The status menu's commands on `controller`.
class StatusMenuDictationCommands final : public DictationControllerCommands {
public:
    explicit StatusMenuDictationCommands(DictationController* controller);

    void toggle() override;
    void toggleFieldAnchor() override;
    void focusFieldAnchorCommand() override;
    void releaseFieldAnchor() override;
    void insertText(const QString& text, bool markup) override;
    std::optional<QString> fieldAnchorLabel() const override;

private:
    QPointer<DictationController> controller_;
};

// The devices' presses go to `controller`'s entries.
void connectDictationDevices(DictationDeviceController& devices, DictationController* controller);

} // namespace zv
