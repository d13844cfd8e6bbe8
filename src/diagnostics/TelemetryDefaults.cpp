#include "diagnostics/TelemetryDefaults.h"

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"

#include <mutex>

namespace zv {

namespace detail_TelemetryDefaults {
std::mutex mutex;
std::shared_ptr<UserDefaults> current;
} // namespace detail_TelemetryDefaults

std::shared_ptr<UserDefaults> telemetryDefaults() {
    std::lock_guard lock(detail_TelemetryDefaults::mutex);
    if (!detail_TelemetryDefaults::current) {
        detail_TelemetryDefaults::current = std::make_shared<UserDefaults>(
            ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
    }
    return detail_TelemetryDefaults::current;
}

void setTelemetryDefaults(std::shared_ptr<UserDefaults> defaults) {
    std::lock_guard lock(detail_TelemetryDefaults::mutex);
    detail_TelemetryDefaults::current = std::move(defaults);
}

} // namespace zv
