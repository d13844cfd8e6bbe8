#pragma once
// How long ago a moment was, in words of the interface language ("vor 5 Minuten", "5 minutes
// ago"): the largest whole unit that fits, spelled out in full.

#include <QString>

namespace zv {

// `secondsAgo` below zero counts as now; `locale` as "de" or "en-US".
QString relativeTimeText(double secondsAgo, const QString& locale);

} // namespace zv
