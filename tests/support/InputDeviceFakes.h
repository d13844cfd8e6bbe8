#pragma once
// An input device catalogue whose reads answer the lists a test sets, and the system's Fn
// dictation settings as a test sets them.

#include "audio/AudioInputDevices.h"
#include "views/onboarding/OnboardingStepServices.h"

#include <mutex>

namespace zv::test {

class ListedInputDevices final : public InputDeviceCatalogue {
public:
    // The lists the next reads answer, in order; the last one repeats; none: empty lists.
    void setLists(std::vector<std::vector<AudioInputDevice>> next) {
        std::lock_guard lock(mutex_);
        lists_ = std::move(next);
        reads_ = 0;
    }
    void setDefaultInputUID(std::optional<QString> uid) {
        std::lock_guard lock(mutex_);
        defaultUID_ = std::move(uid);
    }
    int reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }

    std::vector<AudioInputDevice> inputDevices() const override {
        std::lock_guard lock(mutex_);
        ++reads_;
        if (lists_.empty())
            return {};
        return lists_[std::min<std::size_t>(std::size_t(reads_) - 1, lists_.size() - 1)];
    }
    std::optional<QString> defaultInputUID() const override {
        std::lock_guard lock(mutex_);
        return defaultUID_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<AudioInputDevice>> lists_;
    std::optional<QString> defaultUID_;
    mutable int reads_ = 0;
};

class SettableFnDictation final : public FnDictationSettings {
public:
    std::optional<FnDictationPreferences> preferences;
    int freed = 0;

    std::optional<FnDictationPreferences> read() const override { return preferences; }
    void freeFnKey() override {
        ++freed;
        preferences = FnDictationPreferences{};
    }
};

} // namespace zv::test
