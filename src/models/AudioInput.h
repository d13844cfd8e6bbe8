#pragma once
// How the dictation microphone is chosen, and the live level shared by one producer and many views.

#include "models/RawValue.h"

#include <QObject>

#include <array>
#include <atomic>
#include <mutex>

namespace zv {

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace audioInputEnums {
Q_NAMESPACE
enum class AudioInputMode { systemDefault, specificDevice, priorityList };
Q_ENUM_NS(AudioInputMode)
} // namespace audioInputEnums

QString toRaw(AudioInputMode mode);
QString title(AudioInputMode mode);
QString detail(AudioInputMode mode);
template <> struct RawCases<AudioInputMode> {
    static constexpr std::array all{AudioInputMode::systemDefault, AudioInputMode::specificDevice,
                                    AudioInputMode::priorityList};
};

// Written many times a second from an audio thread, read by views on the main thread. Levels that
// arrive after freeze() (a capture callback still in flight) are dropped so the bars fall to zero.
class LevelMeter {
public:
    float level() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(float level) {
        std::lock_guard lock(mutex_);
        if (!frozen_)
            value_ = level;
    }
    void freeze() {
        std::lock_guard lock(mutex_);
        value_ = 0;
        frozen_ = true;
    }
    void unfreeze() {
        std::lock_guard lock(mutex_);
        frozen_ = false;
    }

private:
    mutable std::mutex mutex_;
    float value_ = 0;
    bool frozen_ = false;
};

} // namespace zv
