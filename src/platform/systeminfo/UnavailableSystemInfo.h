#pragma once

#include "platform/systeminfo/SystemInfo.h"

namespace zv {

// A machine that tells nothing about itself: every value is unknown (empty).
class UnavailableSystemInfo final : public SystemInfo {
public:
    QString osName() const override { return {}; }
    QString osVersion() const override { return {}; }
    QString model() const override { return {}; }
    bool rendersInSoftware() const override { return false; }
};

} // namespace zv
