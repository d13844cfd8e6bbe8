#include "app/SignalBridge.h"

#include "app/Log.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace zv {

namespace detail_SignalBridge {
std::atomic<int> writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void handle(int signalNumber) {
    const int savedErrno = errno;
    const int fd = writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}
} // namespace detail_SignalBridge

struct SignalBridge::Saved {
    std::vector<std::pair<int, struct sigaction>> handlers;
};

SignalBridge::SignalBridge(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), saved_(std::make_unique<Saved>()) {
    if (detail_SignalBridge::writeFd.load() >= 0) {
        qCWarning(lcApp) << "Signalbrücke ist bereits eingerichtet";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
        qCWarning(lcApp) << "Signalbrücke: socketpair fehlgeschlagen, errno" << errno;
        fds_[0] = fds_[1] = -1;
        return;
    }
    detail_SignalBridge::writeFd.store(fds_[0]);

    struct sigaction action = {};
    action.sa_handler = &detail_SignalBridge::handle;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        struct sigaction previous = {};
        if (::sigaction(number, &action, &previous) == 0)
            saved_->handlers.emplace_back(number, previous);
        else
            qCWarning(lcApp) << "Signalbrücke: sigaction fehlgeschlagen für Signal" << number;
    }

    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::readPending);
}

SignalBridge::~SignalBridge() {
    for (const auto& [number, previous] : saved_->handlers)
        ::sigaction(number, &previous, nullptr);
    if (fds_[0] >= 0) {
        detail_SignalBridge::writeFd.store(-1);
        delete notifier_;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
}

void SignalBridge::readPending() {
    unsigned char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fds_[1], buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT received(buffer[i]);
    }
}

} // namespace zv
