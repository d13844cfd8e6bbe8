#pragma once
// The first final verdict that proves an anchored field gone; later checks answer it at once
// without touching the other application. Never replaced, never cleared.

#include "fields/StartField.h"

#include <mutex>
#include <optional>

namespace zv {

class AnchorInvalidation {
public:
    std::optional<StartFieldCheck> latched() const {
        std::lock_guard lock(mutex_);
        return latched_;
    }
    // Stores `verdict` only while nothing is latched; answers what is latched afterwards.
    StartFieldCheck latch(StartFieldCheck verdict) {
        std::lock_guard lock(mutex_);
        if (!latched_)
            latched_ = verdict;
        return *latched_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<StartFieldCheck> latched_;
};

} // namespace zv
