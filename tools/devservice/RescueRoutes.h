#pragma once
// Standing answers of the rescue batch job and the comparison fetch, so that a run against the
// development service rescues a recording end to end. Tests script their own answers ahead.

namespace zv::dev {

class DevService;

inline constexpr const char kDevRescueJobID[] = "DEV-RESCUE-JOB";
inline constexpr const char kDevRescueText[] = "Gerettete Abschrift aus der Aufnahme.";

void installRescueRoutes(DevService& service);

} // namespace zv::dev
