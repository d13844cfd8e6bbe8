#include "audio/RecordingLog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcAudioRecorder, "at.qelto.zelvan.zodi.AudioRecorder")
Q_LOGGING_CATEGORY(lcRawDump, "at.qelto.zelvan.zodi.RawDump")
Q_LOGGING_CATEGORY(lcPlayback, "at.qelto.zelvan.zodi.Playback")
Q_LOGGING_CATEGORY(lcPlaybackGain, "at.qelto.zelvan.zodi.PlaybackGain")

} // namespace zv
