#pragma once
// Log categories of the dictation recording, the side recording and the playback of recordings.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcAudioRecorder) // "at.qelto.zelvan.zodi.AudioRecorder"
Q_DECLARE_LOGGING_CATEGORY(lcRawDump)       // "at.qelto.zelvan.zodi.RawDump"
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)      // "at.qelto.zelvan.zodi.Playback"
Q_DECLARE_LOGGING_CATEGORY(lcPlaybackGain)  // "at.qelto.zelvan.zodi.PlaybackGain"

} // namespace zv
