#pragma once
// The settings layer's actions as fields a test sets and counts.

#include "views/settings/SettingsLayerModel.h"

namespace zv::test {

class CountingSettingsLayerActions final : public SettingsLayerActions {
public:
    bool dictationIdle() const override { return idle; }
    void showFeedback() override { ++feedbackShown; }
    bool openSupportPage() override {
        ++supportPageRequests;
        return false;
    }

    bool idle = false;
    int feedbackShown = 0;
    int supportPageRequests = 0;
};

} // namespace zv::test
