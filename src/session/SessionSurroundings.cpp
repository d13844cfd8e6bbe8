#include "session/SessionSurroundings.h"

#include "audio/CaptureBlocker.h"

namespace zv {

std::optional<CaptureFailure> ProgramFileMicrophone::captureBlocker() const {
    return microphoneCaptureBlocker();
}

} // namespace zv
