#include "foundation/Latch.h"

#include "foundation/QueueCore.h"

namespace zv {

void Latch::countDown() {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0)
            --count_;
        if (count_ == 0 && parkedQueue_) {
            parkedQueue_->setParked(false);
            parkedQueue_ = nullptr;
        }
    }
    condition_.notify_all();
}

bool Latch::isReleased() const {
    std::lock_guard lock(mutex_);
    return count_ == 0;
}

} // namespace zv
