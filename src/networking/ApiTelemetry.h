#pragma once
// The telemetry of the service client, reported through the diagnostics layer.

#include "networking/LLMTypes.h"

#include <QString>

namespace zv {

// Captures the envelope when a clean-up starts; counts and records its deadline or answer through
// the diagnostic log. Lives for the whole process.
CleanupTelemetry& diagnosticsCleanupTelemetry();
// Records a newly received 426 block.
void recordHardBlock(const QString& own, const QString& min);

} // namespace zv
