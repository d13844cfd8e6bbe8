#pragma once
// Log categories of the output controls: the output mute and the silencing of other programs.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcOtherAudio)
Q_DECLARE_LOGGING_CATEGORY(lcFremdtonSperre)

} // namespace zv
