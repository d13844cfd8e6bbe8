#include "rescue/PendingWork.h"

namespace zv {

Task<bool> PendingWork::wait(std::shared_ptr<PendingWork> work) {
    if (!work)
        co_return false;
    if (work->isDone())
        co_return true;
    const bool fired = co_await nextSignal(work.get(), &PendingWork::finished);
    co_return fired;
}

} // namespace zv
