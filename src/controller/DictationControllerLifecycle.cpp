// The controller's own published permission and assistant count, and its switch and termination,
// which its parts carry out.

#include "controller/DictationController.h"

namespace zv {

void DictationController::setNeedsAccessibility(bool value) {
    if (current_.needsAccessibility == value)
        return;
    current_.needsAccessibility = value;
    Q_EMIT needsAccessibilityChanged();
}

void DictationController::incrementAssistantResultTick() {
    ++state_.lifecycle.assistantResultTick;
    Q_EMIT assistantResultTickChanged();
}

void DictationController::applyEnableRule() {
    admission().applyEnableRule();
}

void DictationController::enable() {
    admission().enable();
}

void DictationController::disable() {
    admission().disable();
}

void DictationController::handleWillTerminate() {
    state_.termination->terminate();
}

} // namespace zv
