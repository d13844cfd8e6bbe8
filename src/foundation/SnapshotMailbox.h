#pragma once
// Publishes immutable values from any thread to one reader that never waits, locks, allocates
// or frees: the reader of a hot path (the key tap's callback) sees the newest value on its next
// read, while writers build and publish at their own pace.
//
// How it stays safe without a lock on the reader's side:
// - A writer puts a freshly built value into the mailbox with one atomic exchange. Whatever
//   that exchange takes out was never seen by the reader (only the reader empties the mailbox),
//   so the writer frees it at once.
// - The reader checks the mailbox with a plain load; only when it holds something does it take
//   it out (exchange) and hand the value it used until then back on a return list (a push that
//   can fail only while a writer empties the list, so it succeeds by its second attempt).
// - A writer empties the return list with one exchange and frees what it finds: the reader
//   gave those up before it pushed them, so no reference to them remains.
// The value the reader holds stays valid until its next read. At rest memory is bounded: the
// reader's value, at most one in the mailbox and the ones handed back since the last publish.
//
// One reader at a time: read() is called by one thread, or by several never at once.

#include <atomic>
#include <memory>
#include <utility>

namespace zv {

template <class T> class SnapshotMailbox {
public:
    explicit SnapshotMailbox(T first) : current_(new Node{std::move(first), nullptr}) {}
    ~SnapshotMailbox() {
        delete current_;
        delete mailbox_.load(std::memory_order_acquire);
        freeList(returned_.load(std::memory_order_acquire));
    }
    SnapshotMailbox(const SnapshotMailbox&) = delete;
    SnapshotMailbox& operator=(const SnapshotMailbox&) = delete;

    // Any thread. The reader sees `value` (or a later one) on its next read.
    void publish(T value) {
        auto* fresh = new Node{std::move(value), nullptr};
        delete mailbox_.exchange(fresh, std::memory_order_acq_rel);
        freeList(returned_.exchange(nullptr, std::memory_order_acquire));
    }

    // The reader. The reference stays valid until the reader's next read.
    const T& read() {
        if (mailbox_.load(std::memory_order_relaxed) != nullptr) {
            if (Node* fresh = mailbox_.exchange(nullptr, std::memory_order_acquire)) {
                giveBack(current_);
                current_ = fresh;
            }
        }
        return current_->value;
    }

private:
    struct Node {
        T value;
        Node* next;
    };

    void giveBack(Node* old) {
        Node* head = returned_.load(std::memory_order_relaxed);
        do
            old->next = head;
        while (!returned_.compare_exchange_weak(head, old, std::memory_order_release,
                                                std::memory_order_relaxed));
    }

    static void freeList(Node* node) {
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }

    Node* current_; // the reader's
    std::atomic<Node*> mailbox_{nullptr};
    std::atomic<Node*> returned_{nullptr};
};

} // namespace zv
