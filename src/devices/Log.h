#pragma once
// Log categories of the dictation devices: the handheld microphone driver and one per bitmask
// device profile.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcSpeechMike)
Q_DECLARE_LOGGING_CATEGORY(lcPowerMicIII)
Q_DECLARE_LOGGING_CATEGORY(lcFootControl)

} // namespace zv
