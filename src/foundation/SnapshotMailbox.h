#pragma once
// Publishes immutable values from any thread to one reader that never waits, locks, allocates
// or frees: the reader of a hot path (the key tap's callback) sees the newest value on its next
// read, while writers build and publish at their own pace.
//
// Three slots, reused for ever, and one atomic word that names the slot between the two sides
// and whether it holds a value the reader has not taken yet:
// - A writer puts its value into the slot only writers use, then swaps that slot in with one
//   atomic exchange. The slot it takes out holds either a value the reader never saw or the one
//   the reader gave up on its last take; either way no reference to it remains, and the writer
//   destroys that value at once.
// - The reader checks the word with a plain load; only when it names a fresh value does it swap
//   its own slot in for it (exchange). So a key after a change touches the word's line and the
//   lines of the new value it reads, and nothing else another core has written; the reader asks
//   for those lines ahead, so that their transfers overlap rather than follow each other.
// The value the reader holds stays valid until its next read, and held() gives it again. At rest
// two values live: the reader's and the newest one published (or the reader's previous one, until
// the next publish).
//
// One reader at a time: read() is called by one thread, or by several never at once. Writers
// queue behind each other on a lock of their own that the reader never takes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace zv {

template <class T> class SnapshotMailbox {
public:
    explicit SnapshotMailbox(T first) { slots_[0].value.emplace(std::move(first)); }
    SnapshotMailbox(const SnapshotMailbox&) = delete;
    SnapshotMailbox& operator=(const SnapshotMailbox&) = delete;

    // Any thread. The reader sees `value` (or a later one) on its next read.
    void publish(T value) {
        std::lock_guard writers(writerLock_);
        slots_[back_].value.emplace(std::move(value));
        const std::uint32_t out = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel);
        back_ = out & kSlot;
        slots_[back_].value.reset();
    }

    // The reader. The reference stays valid until the reader's next read.
    const T& read() {
        // A fresh value is in one of the two other slots: their first lines start to come over
        // while the word's line does, instead of after it.
        __builtin_prefetch(&slots_[(front_ + 1) % 3]);
        __builtin_prefetch(&slots_[(front_ + 2) % 3]);
        const std::uint32_t seen = middle_.load(std::memory_order_relaxed);
        if (seen & kFresh) {
            // The rest of the slot the exchange hands out, unless a writer publishes in between.
            prefetchRest(slots_[seen & kSlot]);
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kSlot;
        }
        return *slots_[front_].value;
    }

    // The reader: the value its last read returned (the first one before any read), without
    // looking for a newer one. It touches only lines no writer writes, so it costs no transfer
    // however often writers publish; the reader may use it when it knows a newer value would
    // decide the same.
    const T& held() const { return *slots_[front_].value; }

private:
    static constexpr std::uint32_t kSlot = 3;
    static constexpr std::uint32_t kFresh = 4;

    struct alignas(64) Slot {
        std::optional<T> value;
    };

    static void prefetchRest(const Slot& slot) {
        const char* bytes = reinterpret_cast<const char*>(&slot);
        for (std::size_t line = 64; line < sizeof(T); line += 64)
            __builtin_prefetch(bytes + line);
    }

    // Written by both sides.
    alignas(64) std::atomic<std::uint32_t> middle_{1};
    // The reader's.
    alignas(64) std::uint32_t front_ = 0;
    // The writers'.
    alignas(64) std::mutex writerLock_;
    std::uint32_t back_ = 2;
    Slot slots_[3];
};

} // namespace zv
