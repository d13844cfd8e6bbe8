#include "platform/events/linux/X11Connection.h"
#include "platform/systeminfo/linux/LinuxSystemInfo.h"

#include <X11/Xlib.h>

namespace zv {

std::optional<bool> X11DirectRenderingProbe::directRendering() const {
    Display* display = X11Connection::open();
    if (!display)
        return std::nullopt;
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool direct =
        XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
        (!X11Connection::lost(display) && XQueryExtension(display, "DRI2", &opcode, &event, &error));
    X11Connection::close(display);
    return direct;
}

} // namespace zv
