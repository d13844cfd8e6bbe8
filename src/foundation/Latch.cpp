#include "foundation/Latch.h"

namespace zv {

void Latch::countDown() {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0)
            --count_;
    }
    condition_.notify_all();
}

bool Latch::isReleased() const {
    std::lock_guard lock(mutex_);
    return count_ == 0;
}

} // namespace zv
