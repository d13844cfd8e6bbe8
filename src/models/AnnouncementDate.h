#pragma once
// The date-times of announcement bounds: ISO 8601 internet date-times with a required zone.

#include <QStringView>

#include <chrono>
#include <optional>

namespace zv {

// Accepts "YYYY-MM-DDTHH:MM:SS" with optional fractional seconds, followed by "Z" or an offset
// "+HH:MM"/"-HH:MM". Anything else (no zone, no seconds, spaces, out-of-range fields) gives nothing.
// Dates before 1950 or from 2200 on read as those bounds (see base/ReferenceDate.h).
std::optional<std::chrono::system_clock::time_point> parseAnnouncementDate(std::optional<QStringView> text);

} // namespace zv
