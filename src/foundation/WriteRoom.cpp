#include "foundation/WriteRoom.h"

#include "foundation/MainQueue.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace zv {

namespace detail_WriteRoom {

std::atomic<bool> gWatched{false};
std::mutex gMutex;
std::function<void()> gTold;

} // namespace detail_WriteRoom

void WriteRoom::watch(std::function<void()> told) {
    using namespace detail_WriteRoom;
    std::lock_guard lock(gMutex);
    gTold = std::move(told);
    gWatched = gTold != nullptr;
}

void WriteRoom::noteWritten() {
    using namespace detail_WriteRoom;
    if (!gWatched.exchange(false))
        return;
    std::function<void()> told;
    {
        std::lock_guard lock(gMutex);
        told = std::exchange(gTold, nullptr);
    }
    if (told)
        MainQueue::instance().post(std::move(told));
}

} // namespace zv
