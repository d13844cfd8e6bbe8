#pragma once
// The one way between a calendar date as files and defaults keep it (QDateTime) and a point in
// time. Stored dates reach years up to 9999, far beyond what the nanosecond count of a WallTime
// holds (about 2262): every date read becomes a WallTime only here, clamped into the range of
// base/ReferenceDate.h, so "now - then" and "then + a week" never overflow whatever the file says.

#include "base/Clock.h"

#include <QDateTime>

namespace zv {

// Clamped into 1950..2200 UTC; an invalid date reads as the earliest point.
WallTime wallTimeFromDateTime(const QDateTime& date);
// In UTC, to the millisecond (the precision of the stored form).
QDateTime dateTimeFromWallTime(WallTime time);

} // namespace zv
