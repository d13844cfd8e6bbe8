// The recorded length of the running dictation, as the rescue hand-off and the history read it.

#include "controller/DictationPipeline.h"

#include "session/DictationSession.h"

#include <algorithm>

namespace zv {

double DictationPipeline::recordedSeconds() const {
    if (current().record().recordingDuration)
        return *current().record().recordingDuration;
    DictationSession& s = session();
    if (s.isStopDuringStart())
        if (const auto live = s.liveSecondsBeforeEarlyStop())
            return std::max(0.0, *live);
    if (const auto timings = s.captureTimings())
        return timings->recordingSeconds;
    return 0;
}

} // namespace zv
