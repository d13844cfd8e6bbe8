#pragma once
// The process-wide instance behind a `shared()` accessor. The application object (or a test)
// constructs the instance with its configuration and installs it; the accessor only hands out
// what was installed, so nothing is ever created on first use with made-up settings. An
// installation is undone in reverse order by destroying its Scope.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace zv {

template <class T> class SharedInstance {
public:
    // The installed instance, or null.
    static T* get() { return slot().load(std::memory_order_acquire); }
    // Installs `instance` (not owned; null uninstalls) and returns the one it replaced.
    static T* exchange(T* instance) { return slot().exchange(instance, std::memory_order_acq_rel); }

    // Installs on construction, puts the previous instance back on destruction.
    class Scope {
    public:
        explicit Scope(T* instance) : previous_(exchange(instance)), mine_(instance) {}
        ~Scope() {
            T* expected = mine_;
            slot().compare_exchange_strong(expected, previous_, std::memory_order_acq_rel);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* previous_;
        T* mine_;
    };

private:
    static std::atomic<T*>& slot() {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
};

// The same for instances that callers keep alive while they use them (jobs on other queues).
template <class T> class SharedPointerInstance {
public:
    static std::shared_ptr<T> get() {
        std::lock_guard lock(mutex());
        return slot();
    }
    static std::shared_ptr<T> exchange(std::shared_ptr<T> instance) {
        std::lock_guard lock(mutex());
        return std::exchange(slot(), std::move(instance));
    }

    class Scope {
    public:
        explicit Scope(std::shared_ptr<T> instance)
            : mine_(instance.get()), previous_(exchange(std::move(instance))) {}
        ~Scope() {
            std::lock_guard lock(mutex());
            if (slot().get() == mine_)
                slot() = std::move(previous_);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        T* mine_;
        std::shared_ptr<T> previous_;
    };

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> instance;
        return instance;
    }
};

} // namespace zv
