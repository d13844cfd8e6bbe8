#pragma once
// What keeps the microphone from working whatever the capture engine does. The sound server asks
// no per-application permission, so only a replaced program file blocks capture: after an update
// on disk the running process can no longer load what capture needs, and only a restart helps.

#include "audio/CaptureFailure.h"

#include <QString>

#include <optional>

namespace zv {

// `restartRequired` when the program file behind `exeLink` no longer exists at its path, none
// otherwise. `exeLink` is the process's own link unless a test passes another.
std::optional<CaptureFailure>
microphoneCaptureBlocker(const QString& exeLink = QStringLiteral("/proc/self/exe"));

} // namespace zv
