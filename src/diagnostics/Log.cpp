#include "diagnostics/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcDiag, "at.qelto.zelvan.zodi.Diag")
Q_LOGGING_CATEGORY(lcTelemetry, "at.qelto.zelvan.zodi.Telemetry")
} // namespace zv
