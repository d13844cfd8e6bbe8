#include "foundation/AppInfo.h"

#include <mutex>

namespace zv {

namespace detail_AppInfo {
std::mutex mutex;
AppInfo& storage() {
    static AppInfo info;
    return info;
}
} // namespace detail_AppInfo

const AppInfo& AppInfo::current() {
    std::lock_guard lock(detail_AppInfo::mutex);
    return detail_AppInfo::storage();
}

void AppInfo::setCurrent(const AppInfo& info) {
    std::lock_guard lock(detail_AppInfo::mutex);
    detail_AppInfo::storage() = info;
}

} // namespace zv
