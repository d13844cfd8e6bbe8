#pragma once
// A pipe-source microphone of tests/support/with-pulseaudio.sh, fed from a test.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QByteArray>

namespace zv::test {

// The rate and format of the pipe: float 48 kHz mono.
inline constexpr double kPipeMicRate = 48000;

// Feeds a pipe-source microphone in real time, paced by a kernel timer like a sound card: silence,
// or the samples spliced in. The pipe is opened read-write and non-blocking, so the writer can
// never hang; what the server does not take in time is dropped.
class PipeMic {
public:
    explicit PipeMic(const QByteArray& path)
        : fd_(::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)),
          timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
        itimerspec period{};
        period.it_interval.tv_nsec = 10'000'000;
        period.it_value.tv_nsec = 10'000'000;
        ::timerfd_settime(timer_, 0, &period, nullptr);
        thread_ = std::thread([this] { run(); });
    }
    ~PipeMic() {
        stop_ = true;
        thread_.join();
        ::close(timer_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    void splice(const std::vector<float>& samples) {
        std::lock_guard lock(mutex_);
        queued_.insert(queued_.end(), samples.begin(), samples.end());
    }
    // Samples handed to the server so far, silence included: the microphone's own clock.
    std::uint64_t written() const { return written_.load(); }
    // Whether everything spliced in has gone out.
    bool drained() {
        std::lock_guard lock(mutex_);
        return taken_ >= queued_.size();
    }

private:
    void run() {
        std::vector<float> chunk(480);
        while (!stop_) {
            std::uint64_t expirations = 0;
            if (::read(timer_, &expirations, sizeof expirations) != sizeof expirations)
                continue;
            for (std::uint64_t e = 0; e < expirations; ++e) {
                {
                    std::lock_guard lock(mutex_);
                    const std::size_t take = std::min(chunk.size(), queued_.size() - taken_);
                    std::copy_n(queued_.begin() + std::ptrdiff_t(taken_), take, chunk.begin());
                    std::fill(chunk.begin() + std::ptrdiff_t(take), chunk.end(), 0.0f);
                    taken_ += take;
                }
                [[maybe_unused]] const auto written =
                    ::write(fd_, chunk.data(), chunk.size() * sizeof(float));
                written_ += chunk.size();
            }
        }
    }

    int fd_;
    int timer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<float> queued_;
    std::size_t taken_ = 0;
    std::atomic<std::uint64_t> written_{0};
    std::thread thread_;
};

} // namespace zv::test
