#pragma once
// A wait-free hand-off from one producer thread to one consumer thread, for the audio
// callback: push and pop never allocate, lock or make a system call, so the real-time thread
// cannot be held up by the rest of the app. Capacity is fixed at construction (the only
// allocation). When the consumer falls behind, push takes what fits and reports how much:
// the producer never waits.
//
// One thread pushes and one thread pops; each side's calls stay on its thread.

#include <boost/lockfree/spsc_queue.hpp>

#include <cstddef>
#include <span>
#include <type_traits>

namespace zv {

template <class T> class SpscHandoff {
    // Copying an element must not allocate or lock either.
    static_assert(std::is_trivially_copyable_v<T>, "the hand-off carries plain values only");

public:
    explicit SpscHandoff(std::size_t capacity) : queue_(capacity) {}
    SpscHandoff(const SpscHandoff&) = delete;
    SpscHandoff& operator=(const SpscHandoff&) = delete;

    // Producer side.
    bool push(const T& item) { return queue_.push(item); }
    // Pushes as many leading items as fit; returns how many.
    std::size_t push(std::span<const T> items) { return queue_.push(items.data(), items.size()); }
    std::size_t writeAvailable() const { return queue_.write_available(); }

    // Consumer side.
    bool pop(T& item) { return queue_.pop(item); }
    // Pops up to out.size() items into out; returns how many.
    std::size_t pop(std::span<T> out) { return queue_.pop(out.data(), out.size()); }
    std::size_t readAvailable() const { return queue_.read_available(); }

private:
    boost::lockfree::spsc_queue<T> queue_;
};

} // namespace zv
