#pragma once
// Whether this program may record from the microphone, and the prompt that asks the user for it.

#include "platform/PlatformChoice.h"

#include <functional>
#include <memory>

namespace zv {

enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

class MicrophonePermission {
public:
    virtual ~MicrophonePermission() = default;
    virtual MicrophoneAuthorization status() const = 0;
    // Asks the user for access (when the answer is not known yet) and reports whether it was
    // granted; `answer` runs once, on the main queue, never inside this call.
    using Answer = std::function<void(bool granted)>;
    virtual void requestAccess(Answer answer) = 0;
};

std::shared_ptr<MicrophonePermission> makeMicrophonePermission(PlatformChoice choice);

} // namespace zv
