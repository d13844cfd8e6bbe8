#pragma once
// Records one key combination from the keyboard of our own windows and turns it into a
// DictationShortcut: a key with Control, Option, Command or Fn (on the key-down), Fn alone or Fn
// with modifiers (when Fn goes up), a right-hand Shift, Command or Control pressed and released
// alone, or a function key. What the shortcut rules refuse, what collides with another shortcut
// and a right-hand modifier from a keyboard that does not tell the side are shown as a rejection
// for 3 s while listening goes on. At most one controller records at a time.

#include "base/Clock.h"
#include "components/WindowKeyTap.h"
#include "foundation/Cancellable.h"
#include "models/DictationShortcut.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

namespace zv {

// Whether a recorded shortcut collides with one already taken.
class ShortcutConflictCheck {
public:
    virtual ~ShortcutConflictCheck() = default;
    virtual std::optional<DictationShortcut::Conflict>
    conflictOf(const DictationShortcut& candidate) const = 0;
};

// A shortcut recorder began or ended recording.
class HotkeyRecording : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

class HotkeyCaptureController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString rejectedDisplay READ rejectedDisplay NOTIFY rejectionChanged)
    // "duplicate", "fnOverlap" or empty.
    Q_PROPERTY(QString rejectedConflictName READ rejectedConflictName NOTIFY rejectionChanged)
    Q_PROPERTY(bool rejectedSideless READ rejectedSideless NOTIFY rejectionChanged)

public:
    static constexpr Duration kRejectionShown = std::chrono::seconds(3);

    // Without a source the one the application object installed is used.
    explicit HotkeyCaptureController(QObject* parent = nullptr);
    explicit HotkeyCaptureController(KeyCaptureSource& source, QObject* parent = nullptr);
    ~HotkeyCaptureController() override;

    void setSource(KeyCaptureSource& source) { source_ = &source; }

    bool isRecording() const { return isRecording_; }
    QString rejectedDisplay() const { return rejectedDisplay_; }
    std::optional<DictationShortcut::Conflict> rejectedConflict() const { return rejectedConflict_; }
    QString rejectedConflictName() const;
    bool rejectedSideless() const { return rejectedSideless_; }

    // What a recorded shortcut collides with; none: nothing is checked. It outlives this controller
    // or is unset before it goes.
    void setConflictCheck(const ShortcutConflictCheck* check) { conflictCheck_ = check; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    // The controller recording now, if any.
    static HotkeyCaptureController* active();
    // Tells on the main thread each time a controller begins or ends recording; `active()` then
    // tells whether one records.
    static HotkeyRecording& recording();

    // True when the event was consumed: every key-down and modifier change while recording.
    bool handle(const TapEvent& event);

Q_SIGNALS:
    // A shortcut was recorded and passed the checks.
    void captured(const zv::DictationShortcut& shortcut);
    void isRecordingChanged();
    void rejectionChanged();

private:
    void keyDown(const TapEvent& event);
    void flagsChanged(const TapEvent& event);
    bool confirmSolo(const DictationShortcut& solo, const TapEvent& event);
    void attempt(const DictationShortcut& candidate);
    void reject(const QString& display, std::optional<DictationShortcut::Conflict> conflict, bool sideless);
    void scheduleRejectReset();
    void setRecording(bool recording);
    KeyCaptureSource* source() const;

    KeyCaptureSource* source_ = nullptr;
    bool isRecording_ = false;
    QString rejectedDisplay_;
    std::optional<DictationShortcut::Conflict> rejectedConflict_;
    bool rejectedSideless_ = false;
    const ShortcutConflictCheck* conflictCheck_ = nullptr;
    std::unique_ptr<KeyCaptureInstallation> monitor_;
    std::optional<DictationShortcut> pendingFnCombo_;
    std::optional<DictationShortcut> pendingSolo_;
    std::uint32_t pendingSoloClicks_ = 0;
    std::uint32_t pendingSoloScrolls_ = 0;
    std::set<std::uint16_t> heldKeys_;
    bool fnDown_ = false;
    Cancellable rejectReset_;
};

} // namespace zv
