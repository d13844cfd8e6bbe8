#pragma once
// The setup card's practice on the dictation pipeline while it lives, and its accessibility
// request through the permissions.

#include "views/module-setup/ModuleSetupCardModel.h"

#include <QPointer>

namespace zv {

class DictationPipeline;
class PermissionAccess;

class DictationSetupPractice final : public SetupPractice {
public:
    DictationSetupPractice(DictationPipeline* controller, PermissionAccess& permissions);

    std::optional<QString> practiceSlug() const override;
    void setPracticeSlug(std::optional<QString> slug) override;
    void setDemoUnlocked(bool unlocked) override;
    bool needsAccessibility() const override;
    bool applicationActive() const override;
    void requestAccessibility() override;

private:
    QPointer<DictationPipeline> controller_;
    PermissionAccess& permissions_;
};

} // namespace zv
