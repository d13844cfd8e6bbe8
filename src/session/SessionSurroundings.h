#pragma once
// What a dictation session asks of the program around it: why the microphone cannot work at all
// and where the user allows it. A session built without it uses the plain one below; the
// program's microphone is the desktop's privacy settings (shell/PrivacyPanes.h).

#include "audio/CaptureFailure.h"

#include <optional>

namespace zv {

class SessionMicrophone {
public:
    virtual ~SessionMicrophone() = default;
    // Why the microphone cannot work at all (a replaced program file, a denied microphone), or none.
    virtual std::optional<CaptureFailure> captureBlocker() const = 0;
    virtual void openPrivacySettings() = 0;
};

// Only a replaced program file blocks the microphone; there are no settings to open.
class ProgramFileMicrophone final : public SessionMicrophone {
public:
    std::optional<CaptureFailure> captureBlocker() const override;
    void openPrivacySettings() override {}
};

} // namespace zv
