#pragma once
// What a key capture needs of our own windows' keyboard and pointer: handlers it installs for the
// key events, and the modifier, click and scroll state.

#include "platform/eventtap/EventTap.h"

#include <cstdint>
#include <memory>

namespace zv {

// A handler installed into a key capture source: dropping it removes the handler again (nothing
// once the source is gone).
class KeyCaptureInstallation {
public:
    virtual ~KeyCaptureInstallation() = default;
};

// Hears each key event of our own windows on the main thread.
class KeyCaptureHandler {
public:
    virtual ~KeyCaptureHandler() = default;
    // True when it consumed the event.
    virtual bool captureKey(const TapEvent& event) = 0;
};

class KeyCaptureSource {
public:
    virtual ~KeyCaptureSource() = default;
    // Installs a handler until the returned installation is dropped.
    virtual std::unique_ptr<KeyCaptureInstallation> install(std::shared_ptr<KeyCaptureHandler> handler) = 0;
    // The modifier flags (with left/right bits) of the keys held now.
    virtual std::uint64_t modifierFlags() const = 0;
    virtual std::uint32_t clickCount() const = 0;
    virtual std::uint32_t scrollCount() const = 0;
    virtual bool anyMouseButtonDown() const = 0;

    // The instance the application object installed; none before and after it.
    static KeyCaptureSource* shared();
    static void setShared(KeyCaptureSource* source);
};

} // namespace zv
