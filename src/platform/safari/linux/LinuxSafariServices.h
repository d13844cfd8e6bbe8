#pragma once

#include "platform/safari/UnavailableSafari.h"

namespace zv {

// Linux has no Safari and no extension host, so the real answer is the one of a machine without it.
class LinuxSafariServices final : public NoSafariServices {};

} // namespace zv
