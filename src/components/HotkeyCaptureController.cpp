#include "components/HotkeyCaptureController.h"

#include "foundation/MainQueue.h"
#include "platform/events/KeyCodes.h"

#include <QCoreApplication>

namespace zv {

namespace detail_HotkeyCaptureController {

constexpr std::uint64_t kFn = 0x800000;
constexpr std::uint64_t kSideBits = 0x207F;
constexpr std::uint64_t kModifierFlags = 0x9E0000;
constexpr std::uint16_t kEscape = 53;

QPointer<HotkeyCaptureController> gActive;
void recordingChanged() {
    Q_EMIT HotkeyCaptureController::recording().changed();
}

KeyEvent keyEventOf(const TapEvent& event) {
    KeyEvent key;
    key.type = event.type == TapEvent::Type::keyDown        ? KeyEvent::Type::keyDown
               : event.type == TapEvent::Type::flagsChanged ? KeyEvent::Type::flagsChanged
                                                            : KeyEvent::Type::other;
    key.keyCode = event.keyCode;
    key.modifierFlags = event.flags;
    // The key's character on a US layout: the codes name positions of that layout.
    if (auto keysym = keysymForKeyCode(event.keyCode); keysym && *keysym >= 0x21 && *keysym <= 0x7E)
        key.charactersIgnoringModifiers = QChar(char16_t(*keysym));
    return key;
}

// The flag of a right-hand solo key, 0 for other keys.
std::uint64_t soloFlag(std::uint16_t keyCode) {
    switch (keyCode) {
    case 60:
        return ModifierFlag::shift;
    case 54:
        return ModifierFlag::command;
    case 62:
        return ModifierFlag::control;
    default:
        return 0;
    }
}

QString rejectionLabel(const DictationShortcut& candidate) {
    return shortcutLabel(candidate);
}

} // namespace detail_HotkeyCaptureController

HotkeyCaptureController::HotkeyCaptureController(QObject* parent) : QObject(parent) {}

HotkeyCaptureController::HotkeyCaptureController(KeyCaptureSource& source, QObject* parent)
    : QObject(parent), source_(&source) {}

HotkeyCaptureController::~HotkeyCaptureController() {
    stop();
}

KeyCaptureSource* HotkeyCaptureController::source() const {
    return source_ ? source_ : KeyCaptureSource::shared();
}

HotkeyCaptureController* HotkeyCaptureController::active() {
    return detail_HotkeyCaptureController::gActive.data();
}

HotkeyRecording& HotkeyCaptureController::recording() {
    static HotkeyRecording notifier;
    return notifier;
}

QString HotkeyCaptureController::rejectedConflictName() const {
    if (!rejectedConflict_)
        return {};
    return *rejectedConflict_ == DictationShortcut::Conflict::duplicate ? QStringLiteral("duplicate")
                                                                        : QStringLiteral("fnOverlap");
}

void HotkeyCaptureController::setRecording(bool recording) {
    if (isRecording_ == recording)
        return;
    isRecording_ = recording;
    Q_EMIT isRecordingChanged();
}

void HotkeyCaptureController::start() {
    using namespace detail_HotkeyCaptureController;
    if (isRecording_)
        return;
    if (gActive && gActive != this)
        gActive->stop();
    gActive = this;
    setRecording(true);
    if (!rejectedDisplay_.isEmpty()) {
        rejectedDisplay_.clear();
        Q_EMIT rejectionChanged();
    }
    rejectReset_.cancel();
    pendingFnCombo_.reset();
    pendingSolo_.reset();
    heldKeys_.clear();
    KeyCaptureSource* keys = source();
    fnDown_ = keys && (keys->modifierFlags() & kFn) != 0;
    if (keys) {
        // The keys of our windows, while the controller lives.
        class Handler final : public KeyCaptureHandler {
        public:
            explicit Handler(HotkeyCaptureController* controller) : controller_(controller) {}
            bool captureKey(const TapEvent& event) override {
                return controller_ && controller_->handle(event);
            }

        private:
            QPointer<HotkeyCaptureController> controller_;
        };
        monitor_ = keys->install(std::make_shared<Handler>(this));
    }
    recordingChanged();
}

void HotkeyCaptureController::stop() {
    using namespace detail_HotkeyCaptureController;
    rejectReset_.cancel();
    rejectReset_ = {};
    monitor_.reset();
    pendingFnCombo_.reset();
    pendingSolo_.reset();
    heldKeys_.clear();
    setRecording(false);
    if (gActive == this) {
        gActive = nullptr;
        recordingChanged();
    }
}

bool HotkeyCaptureController::handle(const TapEvent& event) {
    if (!isRecording_)
        return false;
    switch (event.type) {
    case TapEvent::Type::keyUp:
        heldKeys_.erase(event.keyCode);
        return false;
    case TapEvent::Type::keyDown:
        keyDown(event);
        return true;
    case TapEvent::Type::flagsChanged:
        flagsChanged(event);
        return true;
    default:
        return false;
    }
}

void HotkeyCaptureController::keyDown(const TapEvent& event) {
    using namespace detail_HotkeyCaptureController;
    // Escape with no modifier held ends recording; Caps Lock is a state, not a modifier.
    if (event.keyCode == kEscape && (event.flags & kModifierFlags) == 0) {
        stop();
        return;
    }
    pendingFnCombo_.reset();
    pendingSolo_.reset();
    heldKeys_.insert(event.keyCode);
    if (auto candidate = DictationShortcut::fromEvent(keyEventOf(event)))
        attempt(*candidate);
}

bool HotkeyCaptureController::confirmSolo(const DictationShortcut& solo, const TapEvent& event) {
    using namespace detail_HotkeyCaptureController;
    KeyCaptureSource* keys = source();
    return solo.keyCode && *solo.keyCode == event.keyCode && (event.flags & kSideBits) == 0 &&
           (event.flags & kModifierFlags) == 0 && heldKeys_.empty() && keys &&
           keys->clickCount() == pendingSoloClicks_ && keys->scrollCount() == pendingSoloScrolls_;
}

void HotkeyCaptureController::flagsChanged(const TapEvent& event) {
    using namespace detail_HotkeyCaptureController;
    const bool fn = (event.flags & kFn) != 0;
    const KeyEvent key = keyEventOf(event);
    if (pendingSolo_) {
        const DictationShortcut solo = *pendingSolo_;
        pendingSolo_.reset();
        if (confirmSolo(solo, event)) {
            attempt(solo);
            fnDown_ = fn;
            return;
        }
    } else {
        KeyCaptureSource* keys = source();
        if (auto solo = DictationShortcut::fromSoloEvent(key);
            solo && heldKeys_.empty() && keys && !keys->anyMouseButtonDown()) {
            pendingSolo_ = *solo;
            pendingSoloClicks_ = keys->clickCount();
            pendingSoloScrolls_ = keys->scrollCount();
            fnDown_ = fn;
            return;
        }
        const std::uint64_t flag = soloFlag(event.keyCode);
        if (flag != 0 && (event.flags & kSideBits) == 0 && (event.flags & kModifierFlags) == flag) {
            reject(soloKeyLabel(DictationShortcut::SoloKey(event.keyCode)), std::nullopt, true);
            fnDown_ = fn;
            return;
        }
    }
    const std::optional<DictationShortcut> s = DictationShortcut::fromEvent(key);
    if (fn && !fnDown_) {
        pendingFnCombo_ = s;
    } else if (fn && fnDown_) {
        if (s) {
            if (!pendingFnCombo_) {
                if (!s->keyCode && s->isFnKey && (s->modifiers & ~kFn) != 0)
                    pendingFnCombo_ = s;
            } else if (*s != *pendingFnCombo_ &&
                       (s->modifiers & pendingFnCombo_->modifiers) == pendingFnCombo_->modifiers) {
                pendingFnCombo_ = s;
            }
        }
    } else if (!fn && fnDown_) {
        if (pendingFnCombo_) {
            const DictationShortcut combo = *pendingFnCombo_;
            pendingFnCombo_.reset();
            attempt(combo);
        }
    }
    fnDown_ = fn;
}

void HotkeyCaptureController::attempt(const DictationShortcut& candidate) {
    using namespace detail_HotkeyCaptureController;
    if (!candidate.isAllowed()) {
        reject(rejectionLabel(candidate), std::nullopt, false);
        return;
    }
    if (auto conflict = conflictCheck_ ? conflictCheck_->conflictOf(candidate) : std::nullopt) {
        reject(rejectionLabel(candidate), conflict, false);
        return;
    }
    if (!rejectedDisplay_.isEmpty()) {
        rejectedDisplay_.clear();
        Q_EMIT rejectionChanged();
    }
    Q_EMIT captured(candidate);
    stop();
}

void HotkeyCaptureController::reject(const QString& display,
                                     std::optional<DictationShortcut::Conflict> conflict, bool sideless) {
    rejectedDisplay_ = display;
    rejectedConflict_ = conflict;
    rejectedSideless_ = sideless;
    Q_EMIT rejectionChanged();
    scheduleRejectReset();
}

void HotkeyCaptureController::scheduleRejectReset() {
    rejectReset_.cancel();
    rejectReset_ = MainQueue::instance().asyncAfter(kRejectionShown, [self = QPointer(this)] {
        if (!self)
            return;
        if (!self->rejectedDisplay_.isEmpty()) {
            self->rejectedDisplay_.clear();
            Q_EMIT self->rejectionChanged();
        }
        self->stop();
    });
}

} // namespace zv
