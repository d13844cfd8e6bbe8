#include "CompanionFixture.h"

#include "platform/process/linux/PosixProcessSpawner.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

extern char** environ;

namespace zv::test {

namespace detail_CompanionFixture {

using SteadyClock = std::chrono::steady_clock;

int remainingMs(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return int(std::max<long long>(left, 0));
}

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "GROK_HOOK_EVENT" || name.starts_with("CLAUDE") || extra.count(name))
            continue;
        env.push_back(entry);
    }
    for (const auto& [k, v] : extra)
        env.push_back(k + "=" + v);
    return env;
}

struct Connection {
    int fd = -1;
    int index = 0;
    wire::AgentFrameReader reader;
};

struct Scheduled {
    int fd;
    SteadyClock::time_point due;
    std::string bytes;
    bool close;
};

} // namespace detail_CompanionFixture

using detail_CompanionFixture::SteadyClock;

std::string replyFrame(const std::string& json, const std::string& token, std::uint8_t type) {
    auto frame = wire::AgentWireFrame::kodieren(type, token, json);
    return frame.value_or(std::string());
}

std::string nonceOf(const std::string& payload) {
    const auto j = nlohmann::json::parse(payload, nullptr, false);
    if (j.is_object() && j.contains("request_nonce") && j["request_nonce"].is_string())
        return j["request_nonce"].get<std::string>();
    return {};
}

std::string builtCompanion() {
    return QFile::encodeName(binaryDir()).toStdString() + "/src/zelvan-agent/zelvan-agent";
}

// ---- FakeAgentApp

FakeAgentApp::FakeAgentApp(std::string socketPath) : path_(std::move(socketPath)) {
    ::unlink(path_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0)
        ADD_FAILURE() << "cannot listen on " << path_;
    int wake[2];
    (void)::pipe2(wake, O_CLOEXEC | O_NONBLOCK);
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    thread_ = std::thread([this] { loop(); });
}

FakeAgentApp::~FakeAgentApp() {
    (void)::write(wakeWrite_, "x", 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    ::unlink(path_.c_str());
}

void FakeAgentApp::setReaction(std::function<AppReaction(const ReceivedFrame&)> reaction) {
    std::lock_guard g(mutex_);
    reaction_ = std::move(reaction);
}

std::vector<ReceivedFrame> FakeAgentApp::frames() const {
    std::lock_guard g(mutex_);
    return frames_;
}

int FakeAgentApp::connections() const {
    std::lock_guard g(mutex_);
    return connections_;
}

int FakeAgentApp::closedConnections() const {
    std::lock_guard g(mutex_);
    return closed_;
}

std::string FakeAgentApp::received(int connection) const {
    std::lock_guard g(mutex_);
    const auto it = received_.find(connection);
    return it == received_.end() ? std::string() : it->second;
}

bool FakeAgentApp::waitForFrames(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return frames_.size() >= n; });
}

bool FakeAgentApp::settle() const {
    std::unique_lock lock(mutex_);
    const std::uint64_t request = ++settleRequests_;
    (void)::write(wakeWrite_, "s", 1);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return settled_ >= request; });
}

void FakeAgentApp::loop() {
    using namespace detail_CompanionFixture;
    std::vector<std::unique_ptr<Connection>> conns;
    std::vector<Scheduled> scheduled;
    // The settle request being served: the loop polls without waiting until a pass finds
    // nothing ready, then reports it done.
    std::uint64_t settling = 0;
    const auto closeConnection = [&](int fd) {
        for (auto it = conns.begin(); it != conns.end(); ++it) {
            if ((*it)->fd == fd) {
                ::close(fd);
                conns.erase(it);
                std::lock_guard g(mutex_);
                ++closed_;
                return;
            }
        }
    };
    while (true) {
        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& c : conns)
            fds.push_back({c->fd, POLLIN, 0});
        int timeout = 50;
        for (const auto& s : scheduled)
            timeout = std::min(timeout, remainingMs(s.due));
        if (settling)
            timeout = 0;
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents) {
            char wake[64];
            const ssize_t n = ::read(wakeRead_, wake, sizeof wake);
            if (n <= 0 || std::string_view(wake, std::size_t(n)).find('x') != std::string_view::npos)
                break;
            std::lock_guard g(mutex_);
            settling = settleRequests_;
            continue;
        }
        if (settling && ready == 0) {
            {
                std::lock_guard g(mutex_);
                settled_ = settling;
            }
            settling = 0;
            changed_.notify_all();
        }
        if (fds[1].revents & POLLIN) {
            for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                std::lock_guard g(mutex_);
                c->index = ++connections_;
                conns.push_back(std::move(c));
            }
        }
        std::vector<int> gone;
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Connection* c = nullptr;
            for (auto& cc : conns)
                if (cc->fd == fds[i].fd)
                    c = cc.get();
            char buf[65536];
            const ssize_t n = ::read(c->fd, buf, sizeof buf);
            if (n <= 0) {
                gone.push_back(c->fd);
                continue;
            }
            {
                std::lock_guard g(mutex_);
                received_[c->index].append(buf, std::size_t(n));
            }
            auto decoded = c->reader.append(std::string_view(buf, std::size_t(n)));
            if (!decoded) {
                gone.push_back(c->fd);
                continue;
            }
            for (const auto& f : *decoded) {
                ReceivedFrame r{c->index, f.type, f.token, f.payload};
                std::function<AppReaction(const ReceivedFrame&)> reaction;
                {
                    std::lock_guard g(mutex_);
                    frames_.push_back(r);
                    reaction = reaction_;
                }
                changed_.notify_all();
                if (!reaction)
                    continue;
                const AppReaction a = reaction(r);
                auto last = SteadyClock::now();
                for (const auto& s : a.sends) {
                    scheduled.push_back({c->fd, SteadyClock::now() + s.delay, s.bytes, false});
                    last = std::max(last, SteadyClock::now() + s.delay);
                }
                if (a.close)
                    scheduled.push_back({c->fd, last, {}, true});
            }
        }
        for (int fd : gone) {
            std::erase_if(scheduled, [fd](const Scheduled& s) { return s.fd == fd; });
            closeConnection(fd);
        }
        // Due sends in the order they were scheduled.
        for (std::size_t i = 0; i < scheduled.size();) {
            if (SteadyClock::now() < scheduled[i].due) {
                ++i;
                continue;
            }
            const Scheduled s = scheduled[i];
            scheduled.erase(scheduled.begin() + std::ptrdiff_t(i));
            if (s.close) {
                std::erase_if(scheduled, [&](const Scheduled& o) { return o.fd == s.fd; });
                closeConnection(s.fd);
                i = 0;
            } else {
                (void)::send(s.fd, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL);
            }
        }
    }
    for (auto& c : conns)
        ::close(c->fd);
}

bool repeatAfterWatchdog(std::chrono::milliseconds elapsed, int& repeats) {
    // The watchdog ends a run 150 ms after it armed it; allow for the clock's grain.
    if (elapsed < std::chrono::milliseconds(140)) {
        ADD_FAILURE() << "the hook run ended after " << elapsed.count()
                      << " ms, before its watchdog, without delivering its frame";
        return false;
    }
    if (repeats >= 2) {
        ADD_FAILURE() << "three hook runs in a row were ended by their watchdog before delivering";
        return false;
    }
    ++repeats;
    std::printf("[ REPEATED ] a hook run ended by its watchdog after %lld ms, before delivering; "
                "repeat %d of 2\n",
                static_cast<long long>(elapsed.count()), repeats);
    std::fflush(stdout);
    ::testing::Test::RecordProperty("hook_runs_repeated_after_watchdog", repeats);
    return true;
}

// ---- Child

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, const std::string& input) {
    static PosixProcessSpawner spawner;
    ProcessLaunch launch;
    launch.program = QString::fromStdString(program);
    for (const auto& a : args)
        launch.arguments << QString::fromStdString(a);
    QStringList environment;
    for (const auto& e : detail_CompanionFixture::childEnvironment(env))
        environment << QString::fromStdString(e);
    launch.environment = environment;
    launch.inputPipe = true;
    launch.input = QByteArray::fromStdString(input);
    launch.errorPipe = true;
    start_ = SteadyClock::now();
    process_ = spawner.start(launch);
}

Child::~Child() = default;

void Child::write(const std::string& bytes) {
    if (process_)
        process_->writeInput(QByteArray::fromStdString(bytes));
}

void Child::closeInput() {
    if (process_)
        process_->closeInput();
}

bool Child::readOnce(SteadyClock::time_point deadline) {
    if (!process_ || closed_)
        return false;
    const auto left = std::max(deadline - SteadyClock::now(), SteadyClock::duration::zero());
    const ProcessRead r = process_->read(std::chrono::duration_cast<Duration>(left), 65536);
    switch (r.status) {
    case ProcessRead::Status::data:
        (r.stream == ProcessStream::output ? out_ : err_)
            .append(r.bytes.constData(), std::size_t(r.bytes.size()));
        return true;
    case ProcessRead::Status::endOfFile:
    case ProcessRead::Status::failed:
        closed_ = true;
        return false;
    case ProcessRead::Status::timedOut:
        break;
    }
    return false;
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    while (true) {
        if (const auto nl = out_.find('\n'); nl != std::string::npos) {
            std::string line = out_.substr(0, nl);
            out_.erase(0, nl + 1);
            return line;
        }
        if (!readOnce(deadline) && (closed_ || SteadyClock::now() >= deadline))
            return std::nullopt;
    }
}

std::string Child::readSome(std::chrono::milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    while (out_.empty() && (readOnce(deadline) || (!closed_ && SteadyClock::now() < deadline))) {
    }
    return std::exchange(out_, std::string());
}

int Child::wait(std::chrono::milliseconds limit) {
    if (!process_)
        return -1;
    if (status_ >= 0)
        return status_;
    const auto deadline = SteadyClock::now() + limit;
    while (!closed_ && SteadyClock::now() < deadline)
        readOnce(deadline);
    const auto left = std::max(deadline - SteadyClock::now(), SteadyClock::duration::zero());
    if (!closed_ || !process_->waitForExit(std::chrono::duration_cast<Duration>(left))) {
        process_->stop(Duration::zero());
        status_ = -1;
        return -1;
    }
    elapsed_ = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_);
    status_ = process_->exitStatus().value_or(-1);
    return status_;
}

std::chrono::milliseconds Child::elapsed() const {
    return elapsed_;
}

ChildResult runChild(const std::string& program, const ChildRun& run) {
    Child child(program, run.args, run.env, run.input);
    ChildResult r;
    if (!child.started())
        return r;
    if (!run.keepInputOpen)
        child.closeInput();
    r.status = child.wait(run.limit);
    r.out = child.out();
    r.err = child.err();
    r.elapsed = child.elapsed();
    return r;
}

// ---- CompanionFolder

CompanionFolder::CompanionFolder() {
    path_ = QFile::encodeName(makeShortSocketDir()).toStdString();
    std::filesystem::copy_file(builtCompanion(), companion());
    ::chmod(companion().c_str(), 0700);
    writeToken(kAgentToken);
}

CompanionFolder::~CompanionFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void CompanionFolder::writeToken(const std::string& bytes, unsigned mode) const {
    ::unlink(tokenPath().c_str());
    std::ofstream(tokenPath(), std::ios::binary) << bytes;
    ::chmod(tokenPath().c_str(), mode);
}

ChildResult CompanionFolder::run(const ChildRun& r) const {
    return runChild(r.program.empty() ? companion() : r.program, r);
}

} // namespace zv::test
