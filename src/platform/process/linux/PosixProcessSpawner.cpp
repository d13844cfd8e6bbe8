#include "platform/process/linux/PosixProcessSpawner.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zv {

namespace detail_PosixProcessSpawner {

int closeFd(int& fd) {
    const int r = fd >= 0 ? ::close(fd) : 0;
    fd = -1;
    return r;
}

int pollMilliseconds(Duration left) {
    if (left <= Duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return int(std::min<long long>(ms, 60 * 60 * 1000));
}

int decodeStatus(int raw) {
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

class PosixChild final : public ChildProcess {
public:
    PosixChild(pid_t pid, int input, int output, int error)
        : pid_(pid), in_(input), out_(output), err_(error) {
#ifdef SYS_pidfd_open
        pidfd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
#endif
    }

    ~PosixChild() override {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            reap(true);
        }
        closeFd(in_);
        closeFd(out_);
        closeFd(err_);
        closeFd(pidfd_);
    }

    std::int64_t pid() const override {
        return pid_;
    }

    bool writeInput(const QByteArray& bytes) override {
        if (in_ < 0)
            return false;
        // A child that closed its input must not end this process with SIGPIPE: the signal is
        // blocked on this thread for the write, and one it raised is taken back before unblocking.
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        qsizetype done = 0;
        bool broken = false;
        while (done < bytes.size()) {
            const ssize_t n = ::write(in_, bytes.constData() + done, std::size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                broken = true;
                break;
            }
            done += n;
        }
        if (broken && errno == EPIPE) {
            const timespec none{0, 0};
            (void)::sigtimedwait(&pipeSignal, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return !broken;
    }

    void closeInput() override {
        closeFd(in_);
    }

    ProcessRead read(Duration limit, std::size_t max) override {
        const Duration deadline = SystemClock::instance().uptime() + limit;
        for (;;) {
            std::array<pollfd, 2> fds{};
            nfds_t count = 0;
            if (out_ >= 0)
                fds[count++] = {out_, POLLIN, 0};
            if (err_ >= 0)
                fds[count++] = {err_, POLLIN, 0};
            if (count == 0)
                return {ProcessRead::Status::endOfFile, ProcessStream::output, {}};
            const int ready =
                ::poll(fds.data(), count, pollMilliseconds(deadline - SystemClock::instance().uptime()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return {ProcessRead::Status::failed, ProcessStream::output, {}};
            if (ready == 0)
                return {ProcessRead::Status::timedOut, ProcessStream::output, {}};
            for (nfds_t i = 0; i < count; ++i) {
                if (!fds[i].revents)
                    continue;
                int& fd = fds[i].fd == out_ ? out_ : err_;
                const ProcessStream stream = fds[i].fd == out_ ? ProcessStream::output : ProcessStream::error;
                QByteArray buffer(qsizetype(std::max<std::size_t>(max, 1)), Qt::Uninitialized);
                ssize_t n;
                do {
                    n = ::read(fd, buffer.data(), std::size_t(buffer.size()));
                } while (n < 0 && errno == EINTR);
                if (n < 0)
                    return {ProcessRead::Status::failed, stream, {}};
                if (n == 0) {
                    closeFd(fd);
                    break; // look at the other pipe, or report the end
                }
                buffer.truncate(qsizetype(n));
                return {ProcessRead::Status::data, stream, buffer};
            }
        }
    }

    bool running() override {
        return !status_ && !reap(false);
    }

    bool waitForExit(Duration limit) override {
        if (status_)
            return true;
        const Duration deadline = SystemClock::instance().uptime() + limit;
        for (;;) {
            if (reap(false))
                return true;
            const Duration left = deadline - SystemClock::instance().uptime();
            if (left <= Duration::zero())
                return false;
            if (pidfd_ >= 0) {
                pollfd p{pidfd_, POLLIN, 0};
                (void)::poll(&p, 1, pollMilliseconds(left));
            } else {
                // Without process descriptors: look again in short steps.
                (void)::poll(nullptr, 0, std::min(pollMilliseconds(left), 10));
            }
        }
    }

    void stop(Duration grace) override {
        if (!running())
            return;
        ::kill(pid_, SIGTERM);
        if (waitForExit(grace))
            return;
        ::kill(pid_, SIGKILL);
        reap(true);
    }

    std::optional<int> exitStatus() const override {
        return status_;
    }

private:
    // True when the child has ended (its status is kept then).
    bool reap(bool block) {
        if (status_)
            return true;
        int raw = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid_) {
            status_ = decodeStatus(raw);
            return true;
        }
        if (r < 0) { // not our child any more (reaped elsewhere): count it as ended
            status_ = -1;
            return true;
        }
        return false;
    }

    pid_t pid_;
    int in_, out_, err_;
    int pidfd_ = -1;
    std::optional<int> status_;
};

// Fills the input pipe before the child starts, as far as the pipe holds it; returns how much.
qsizetype prefill(int fd, const QByteArray& input) {
    if (input.isEmpty() || ::fcntl(fd, F_SETPIPE_SZ, int(input.size())) < 0)
        return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    qsizetype done = 0;
    for (ssize_t n; done < input.size() &&
                    (n = ::write(fd, input.constData() + done, std::size_t(input.size() - done))) > 0;)
        done += n;
    ::fcntl(fd, F_SETFL, flags);
    return done;
}

} // namespace detail_PosixProcessSpawner

std::unique_ptr<ChildProcess> PosixProcessSpawner::start(const ProcessLaunch& launch) {
    using namespace detail_PosixProcessSpawner;
    const QByteArray program = QFile::encodeName(launch.program);
    if (!program.startsWith('/'))
        return nullptr;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int* p : {in, out, err}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    if (::pipe2(out, O_CLOEXEC) != 0 || (launch.inputPipe && ::pipe2(in, O_CLOEXEC) != 0) ||
        (launch.errorPipe && ::pipe2(err, O_CLOEXEC) != 0)) {
        closeAll();
        return nullptr;
    }
    const qsizetype prefilled = launch.inputPipe ? prefill(in[1], launch.input) : 0;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.inputPipe)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (launch.errorPipe)
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t empty, defaults;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStrings{program.toStdString()};
    for (const QString& a : launch.arguments)
        argStrings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** env = environ;
    if (launch.environment) {
        for (const QString& e : *launch.environment)
            envStrings.push_back(e.toStdString());
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    if (spawned != 0) {
        closeAll();
        return nullptr;
    }
    auto child = std::make_unique<PosixChild>(pid, in[1], out[0], err[0]);
    if (prefilled < launch.input.size())
        child->writeInput(launch.input.mid(prefilled));
    return child;
}

bool PosixProcessSpawner::isExecutableFile(const QString& path) const {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(native.constData(), X_OK) == 0;
}

Duration PosixProcessSpawner::now() const {
    return SystemClock::instance().uptime();
}

} // namespace zv
