#pragma once
// What the program can learn about the machine it runs on: operating system and model.
// Feeds AppInfo, diagnostics reports and telemetry context.

#include "platform/PlatformChoice.h"

#include <QString>

#include <memory>

namespace zv {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual QString osName() const = 0;    // "Debian GNU/Linux"
    virtual QString osVersion() const = 0; // "12"
    virtual QString model() const = 0;     // hardware model, empty when unknown
    // True when OpenGL on this display could only be drawn by the processor: no graphics
    // device to render on, or a display server that offers no direct rendering (a virtual X
    // server). False when the machine has a graphics device or tells nothing.
    virtual bool rendersInSoftware() const = 0;
};

std::unique_ptr<SystemInfo> makeSystemInfo(PlatformChoice choice);

} // namespace zv
