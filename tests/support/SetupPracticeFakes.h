#pragma once
// The dictation pipeline's side of a module setup card's practice, as plain fields a test sets
// and reads.

#include "views/module-setup/ModuleSetupCardModel.h"

namespace zv::test {

class RecordingSetupPractice final : public SetupPractice {
public:
    std::optional<QString> practiceSlug() const override { return slug; }
    void setPracticeSlug(std::optional<QString> value) override { slug = std::move(value); }
    void setDemoUnlocked(bool value) override { demoUnlocked = value; }
    bool needsAccessibility() const override { return accessibilityMissing; }
    bool applicationActive() const override { return active; }
    void requestAccessibility() override { ++accessibilityRequests; }

    std::optional<QString> slug;
    bool demoUnlocked = false;
    bool active = true;
    bool accessibilityMissing = false;
    int accessibilityRequests = 0;
};

} // namespace zv::test
