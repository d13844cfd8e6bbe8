#include "platform/events/linux/X11OwnKeys.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace zv {

namespace detail_X11OwnKeys {

// A reader that stops taking keys (its connection went away unnoticed) keeps no more than this.
constexpr std::size_t kLimit = 256;

struct Key {
    unsigned keycode;
    bool down;
    std::uint64_t userData;
};

} // namespace detail_X11OwnKeys

struct X11OwnKeys::Reader::Queue {
    std::deque<detail_X11OwnKeys::Key> keys;
};

namespace detail_X11OwnKeys {

std::mutex gMutex;
std::vector<X11OwnKeys::Reader::Queue*> gReaders;

} // namespace detail_X11OwnKeys

void X11OwnKeys::posted(unsigned keycode, bool down, std::uint64_t userData) {
    using namespace detail_X11OwnKeys;
    std::lock_guard lock(gMutex);
    for (Reader::Queue* queue : gReaders) {
        queue->keys.push_back({keycode, down, userData});
        while (queue->keys.size() > kLimit)
            queue->keys.pop_front();
    }
}

X11OwnKeys::Reader::Reader() : queue_(std::make_shared<Queue>()) {
    std::lock_guard lock(detail_X11OwnKeys::gMutex);
    detail_X11OwnKeys::gReaders.push_back(queue_.get());
}

X11OwnKeys::Reader::~Reader() {
    using namespace detail_X11OwnKeys;
    std::lock_guard lock(gMutex);
    gReaders.erase(std::remove(gReaders.begin(), gReaders.end(), queue_.get()), gReaders.end());
}

std::optional<std::uint64_t> X11OwnKeys::Reader::take(unsigned keycode, bool down) {
    std::lock_guard lock(detail_X11OwnKeys::gMutex);
    auto& keys = queue_->keys;
    if (keys.empty() || keys.front().keycode != keycode || keys.front().down != down)
        return std::nullopt;
    const std::uint64_t userData = keys.front().userData;
    keys.pop_front();
    return userData;
}

} // namespace zv
