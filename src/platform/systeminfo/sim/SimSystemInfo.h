#pragma once

#include "platform/systeminfo/SystemInfo.h"

namespace zv::sim {

// Fixed answers, settable by a test.
class SimSystemInfo final : public SystemInfo {
public:
    QString osName() const override { return name; }
    QString osVersion() const override { return version; }
    QString model() const override { return machine; }
    bool rendersInSoftware() const override { return softwareRendering; }

    QString name = QStringLiteral("Simulated OS");
    QString version = QStringLiteral("1.0");
    QString machine = QStringLiteral("Simulated Machine");
    bool softwareRendering = false;
};

} // namespace zv::sim
