#include "views/module-setup/DictationSetupPractice.h"

#include "controller/DictationPipeline.h"
#include "shell/PrivacyPanes.h"

namespace zv {

DictationSetupPractice::DictationSetupPractice(DictationPipeline* controller, PermissionAccess& permissions)
    : controller_(controller), permissions_(permissions) {}

std::optional<QString> DictationSetupPractice::practiceSlug() const {
    return controller_ ? controller_->practiceModuleSlug() : std::nullopt;
}

void DictationSetupPractice::setPracticeSlug(std::optional<QString> slug) {
    if (controller_)
        controller_->setPracticeModuleSlug(std::move(slug));
}

void DictationSetupPractice::setDemoUnlocked(bool unlocked) {
    if (controller_)
        controller_->setOnboardingDemoUnlocked(unlocked);
}

bool DictationSetupPractice::needsAccessibility() const {
    return controller_ && controller_->needsAccessibility();
}

bool DictationSetupPractice::applicationActive() const {
    return controller_ && controller_->seams().frontApp.applicationActive();
}

void DictationSetupPractice::requestAccessibility() {
    permissions_.requestAccessibility();
}

} // namespace zv
