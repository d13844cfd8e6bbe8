#pragma once
// Log categories of the audio layer: capture here; playback and recordings keep their own headers.

#include <QLoggingCategory>

namespace zv {

// The microphone capture engine.
Q_DECLARE_LOGGING_CATEGORY(lcAudio)

} // namespace zv
