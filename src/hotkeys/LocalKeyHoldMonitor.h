#pragma once
// Reports presses and releases of the dictation shortcut while one of our own windows has the
// keyboard focus. It needs no input access and no global tap: it looks at the key events our own
// windows receive, and consumes the shortcut's key so the focused control does not type it.

#include "hotkeys/KeyCaptureSource.h"
#include "models/DictationShortcut.h"
#include "platform/eventtap/EventTap.h"

#include <QObject>

#include <memory>
#include <optional>

namespace zv {

class LocalKeyHoldMonitor : public QObject, public std::enable_shared_from_this<LocalKeyHoldMonitor> {
    Q_OBJECT
public:
    static std::shared_ptr<LocalKeyHoldMonitor> create() {
        return std::shared_ptr<LocalKeyHoldMonitor>(new LocalKeyHoldMonitor());
    }

    // Installs its handler into `keys`: our windows' key-down, key-up and modifier events reach
    // handle() until stop().
    void start(KeyCaptureSource& keys);
    // Removes the handler; a key still held is reported released, once.
    void stop();
    bool isWatching() const { return installation_ != nullptr; }

    // A different shortcut forgets the held state of the old one without reporting anything.
    void setShortcut(std::optional<DictationShortcut> shortcut);
    const std::optional<DictationShortcut>& shortcut() const { return shortcut_; }

    // True when the event was consumed.
    bool handle(const TapEvent& event);

Q_SIGNALS:
    void pressed();
    void released();

private:
    LocalKeyHoldMonitor() = default;
    void press(bool& held);
    void release(bool& held);

    std::unique_ptr<KeyCaptureInstallation> installation_;
    bool fnHeld_ = false;
    bool keyHeld_ = false;
    std::optional<DictationShortcut> shortcut_;
};

} // namespace zv
