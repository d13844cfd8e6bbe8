#pragma once
// Which backend a platform facility uses: the real one where Linux has it (else an "unavailable"
// answer), or the simulation, which is used only when asked for. ZV_PLATFORM=real|sim sets the
// default; ZV_PLATFORM_<FACILITY> overrides one facility.

#include <QByteArray>
#include <QString>

namespace zv {

enum class PlatformChoice { real, sim };

inline PlatformChoice platformChoiceFor(const char* facility,
                                        PlatformChoice fallback = PlatformChoice::real) {
    const QByteArray specific = qgetenv((QByteArray("ZV_PLATFORM_") + facility).constData());
    const QByteArray general = qgetenv("ZV_PLATFORM");
    const QByteArray value = !specific.isEmpty() ? specific : general;
    if (value == "sim")
        return PlatformChoice::sim;
    if (value == "real")
        return PlatformChoice::real;
    return fallback;
}

} // namespace zv
