#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace zv {

namespace detail_PlatformChoice {
std::optional<PlatformChoice> parse(const QByteArray& value) {
    const QByteArray v = value.trimmed().toLower();
    if (v == "real")
        return PlatformChoice::Real;
    if (v == "sim")
        return PlatformChoice::Sim;
    return std::nullopt;
}
} // namespace detail_PlatformChoice

PlatformChoice resolvePlatformChoice(const char* facility, PlatformChoice fallback) {
    if (auto c = detail_PlatformChoice::parse(qgetenv((QByteArray("ZV_PLATFORM_") + facility).constData())))
        return *c;
    if (auto c = detail_PlatformChoice::parse(qgetenv("ZV_PLATFORM")))
        return *c;
    return fallback;
}

} // namespace zv
