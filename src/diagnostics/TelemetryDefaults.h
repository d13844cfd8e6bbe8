#pragma once
// The user defaults that telemetry keeps its few flags in (installation id, milestones, the
// buffer's self-failure flag). The application object hands over its standard defaults at start;
// until then the defaults file of the running bundle is opened on first use.

#include <memory>

namespace zv {

class UserDefaults;

std::shared_ptr<UserDefaults> telemetryDefaults();
void setTelemetryDefaults(std::shared_ptr<UserDefaults> defaults);

} // namespace zv
