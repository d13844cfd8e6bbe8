#include "platform/PlatformChoice.h"

namespace zv {

std::optional<PlatformChoice> platformChoiceFromText(const QByteArray& text) {
    const QByteArray v = text.trimmed().toLower();
    if (v == "real")
        return PlatformChoice::Real;
    if (v == "sim")
        return PlatformChoice::Sim;
    if (v == "unavailable")
        return PlatformChoice::Unavailable;
    return std::nullopt;
}

} // namespace zv
