#pragma once
// A shared cancellation flag handed out for timers and delayed jobs.
// Copies share the flag; dropping every copy does not cancel.

#include <atomic>
#include <memory>

namespace zv {

class Cancellable {
public:
    Cancellable() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { flag_->store(true, std::memory_order_release); }
    bool isCancelled() const { return flag_->load(std::memory_order_acquire); }
    bool operator==(const Cancellable& other) const { return flag_ == other.flag_; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

} // namespace zv
