// The controller's own published permission and assistant count, and its switch and termination,
// which its parts carry out.

#include "controller/DictationPipeline.h"

namespace zv {

void DictationPipeline::setNeedsAccessibility(bool value) {
    if (runs_.needsAccessibility() == value)
        return;
    writes_.setNeedsAccessibility(value);
    Q_EMIT needsAccessibilityChanged();
}

void DictationPipeline::incrementAssistantResultTick() {
    ++state_.lifecycle.assistantResultTick;
    Q_EMIT assistantResultTickChanged();
}

void DictationPipeline::applyEnableRule() {
    admission().applyEnableRule();
}

void DictationPipeline::enable() {
    admission().enable();
}

void DictationPipeline::handleWillTerminate() {
    state_.termination->terminate();
}

} // namespace zv
