#pragma once
// Log categories of the diagnostics layer.

#include <QLoggingCategory>

namespace zv {

// The unified-log category every diagnostic line goes to.
Q_DECLARE_LOGGING_CATEGORY(lcDiag)
// Telemetry's own plumbing (buffer, uploader); never carries event contents.
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)

} // namespace zv
