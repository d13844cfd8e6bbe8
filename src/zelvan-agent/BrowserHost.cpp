#include "zelvan-agent/BrowserHost.h"

#include "agent/wire/AgentSocket.h"
#include "agent/wire/AgentSupportFiles.h"
#include "zelvan-agent/CommandLine.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::companion {

namespace detail_BrowserHost {

bool isJsonObjectPayload(std::string_view payload) {
    return validUtf8(payload) && parseJsonObject(payload);
}

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

const char* const kAcceptedBundleIdentifiers[] = {"at.qelto.zelvan.zodi", "at.qelto.zelvan.zodi.dev"};

// The extension's hello in the bridge's own words ("protocol"), which the app reads once it is
// handed over; a hello the bridge could not read is not worth holding.
bool isHello(const Json& message) {
    if (message.size() != 3 || stringMember(message, "event") != "hello")
        return false;
    const auto version = message.find("protocol");
    const auto extension = stringMember(message, "extensionVersion");
    return version != message.end() && version->is_number_integer() && extension && extension->size() <= 64;
}

class HostLoop {
public:
    HostLoop(const CompanionContext& ctx, std::string path, std::string appPath)
        : ctx_(ctx), path_(std::move(path)), appPath_(std::move(appPath)) {
        chromeInput_.bigEndian = false;
        appInput_.bigEndian = true;
    }
    ~HostLoop() {
        if (appFD_ >= 0)
            ::close(appFD_);
    }

    int run() {
        if (!setNonBlocking(ctx_.input) || !setNonBlocking(ctx_.output))
            return 0;
        setNonBlocking(2);
        while (true) {
            const Duration now = ctx_.now();
            if (appFD_ < 0 && now >= nextConnect_) {
                nextConnect_ = now + std::chrono::seconds(2);
                const int fd = connectToApp();
                if (fd < 0) {
                    if (announcedState_ != "unavailable") {
                        announcedState_ = "unavailable";
                        if (!queueToChrome(R"({"event":"app","state":"unavailable"})"))
                            return 0;
                    }
                } else {
                    appFD_ = fd;
                    if (announcedState_ != "connected") {
                        announcedState_ = "connected";
                        if (!queueToChrome(R"({"event":"app","state":"connected"})"))
                            return 0;
                    }
                    if (waitingHello_) {
                        const std::string hello = std::move(*waitingHello_);
                        waitingHello_.reset();
                        if (!queue(toApp_, hello, true))
                            return 0;
                    }
                }
            }
            if (stalled(toChrome_, now) || stalled(toApp_, now))
                return 0;

            pollfd fds[3] = {
                {ctx_.input, POLLIN, 0},
                {ctx_.output, short(toChrome_.bytes.empty() ? 0 : POLLOUT), 0},
                {appFD_, short(POLLIN | (toApp_.bytes.empty() ? 0 : POLLOUT)), 0},
            };
            if (ctx_.system->poll(fds, 3, 100) < 0) {
                if (errno == EINTR)
                    continue;
                return 0;
            }
            constexpr short kReadable = POLLIN | POLLHUP | POLLERR | POLLNVAL;
            if ((fds[0].revents & kReadable) && !readAvailable(ctx_.input, true))
                return 0;
            if (appFD_ >= 0 && (fds[2].revents & kReadable) && !readAvailable(appFD_, false))
                return 0;
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
                return 0;
            if ((fds[1].revents & POLLOUT) && !flush(ctx_.output, toChrome_))
                return 0;
            if (appFD_ >= 0 && (fds[2].revents & POLLOUT) && !flush(appFD_, toApp_))
                return 0;
        }
    }

private:
    static bool stalled(const BrowserHostOutput& out, Duration now) {
        return !out.bytes.empty() && now - out.since > std::chrono::nanoseconds(1999999999);
    }

    bool queue(BrowserHostOutput& out, std::string_view payload, bool bigEndian) {
        const auto frame = encodeHostFrame(payload, bigEndian);
        return frame && out.enqueue(*frame, ctx_.now());
    }
    bool queueToChrome(std::string_view payload) { return queue(toChrome_, payload, false); }

    int connectToApp() {
        const auto address = wire::agentSocketAddress(path_);
        if (!address)
            return -1;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        bool connected = false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            connected = ctx_.system->poll(&p, 1, 100) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        if (!connected || !verifyBrowserPeer(fd, appPath_)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool readAvailable(int fd, bool fromChrome) {
        std::string chunk(kSocketReadChunk, '\0');
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        if (n <= 0)
            return false;
        auto payloads =
            (fromChrome ? chromeInput_ : appInput_).next(std::string_view(chunk.data(), std::size_t(n)));
        if (!payloads)
            return false;
        for (const auto& payload : *payloads) {
            const auto message = parseJsonObject(payload);
            if (!message)
                return false;
            if (!fromChrome) {
                if (!queue(toChrome_, payload, false))
                    return false;
            } else if (appFD_ >= 0) {
                if (!queue(toApp_, payload, true))
                    return false;
            } else if (message->contains("id")) {
                const auto answer = writeJson({{"id", (*message)["id"]}, {"result", "app_unavailable"}});
                if (!answer || !queueToChrome(*answer))
                    return false;
            } else if (isHello(*message)) {
                waitingHello_ = payload;
            }
        }
        return true;
    }

    static bool flush(int fd, BrowserHostOutput& out) {
        if (out.bytes.empty())
            return true;
        const ssize_t n = ::write(fd, out.bytes.data(), out.bytes.size());
        if (n > 0) {
            out.bytes.erase(0, std::size_t(n));
            return true;
        }
        return n < 0 && (errno == EINTR || errno == EAGAIN);
    }

    const CompanionContext& ctx_;
    std::string path_;
    std::string appPath_;
    int appFD_ = -1;
    BrowserHostFrames chromeInput_;
    BrowserHostFrames appInput_;
    BrowserHostOutput toChrome_;
    BrowserHostOutput toApp_;
    Duration nextConnect_{0};
    std::optional<std::string> announcedState_;
    std::optional<std::string> waitingHello_;
};

} // namespace detail_BrowserHost

std::expected<std::vector<std::string>, BrowserHostFailure> BrowserHostFrames::next(std::string_view chunk) {
    if (chunk.size() > kHostFrameBuffer)
        return std::unexpected(BrowserHostFailure::oversized);
    std::vector<std::string> payloads;
    while (!chunk.empty()) {
        const std::size_t room = kHostFrameBuffer - buffer.size();
        if (room == 0)
            return std::unexpected(BrowserHostFailure::oversized);
        const std::size_t take = std::min(room, chunk.size());
        buffer.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        while (buffer.size() >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
            const std::uint32_t length = bigEndian
                                             ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                                   (std::uint32_t(b[2]) << 8) | b[3]
                                             : (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) |
                                                   (std::uint32_t(b[1]) << 8) | b[0];
            if (length == 0 || length > kHostFrameMaxPayload)
                return std::unexpected(BrowserHostFailure::oversized);
            if (buffer.size() < 4 + length)
                break;
            std::string payload = buffer.substr(4, length);
            if (!detail_BrowserHost::isJsonObjectPayload(payload))
                return std::unexpected(BrowserHostFailure::malformed);
            payloads.push_back(std::move(payload));
            buffer.erase(0, 4 + length);
        }
    }
    return payloads;
}

std::expected<std::string, BrowserHostFailure> encodeHostFrame(std::string_view payload, bool bigEndian) {
    if (payload.empty() || payload.size() > kHostFrameMaxPayload)
        return std::unexpected(BrowserHostFailure::oversized);
    if (!detail_BrowserHost::isJsonObjectPayload(payload))
        return std::unexpected(BrowserHostFailure::malformed);
    const auto n = std::uint32_t(payload.size());
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[std::size_t(i)] = char((n >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xFF);
    frame.append(payload);
    return frame;
}

bool BrowserHostOutput::enqueue(std::string_view frame, Duration now) {
    if (bytes.size() + frame.size() > kHostOutputLimit)
        return false;
    if (bytes.empty())
        since = now;
    bytes.append(frame);
    return true;
}

std::vector<std::string> allowedExtensionOrigins(const std::string& extensionId) {
    if (extensionId.empty())
        return {};
    return {"chrome-extension://" + extensionId + "/"};
}

std::string appSupportDirectory(const CompanionContext& ctx, const std::string& bundleIdentifier) {
    const auto env = [&](const char* name) {
        auto v = ctx.system->environment(name);
        return v.value_or(std::string());
    };
    if (auto home = env("ZV_HOME"); !home.empty())
        return home;
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = env("HOME");
        if (home.empty())
            return {};
        data = home + "/.local/share";
    }
    return data + "/" + bundleIdentifier;
}

bool verifyBrowserPeer(int fd, const std::string& expectedAppPath) {
    const auto peer = wire::agentPeerCredentials(fd);
    if (!peer || peer->uid != ::geteuid() || peer->pid <= 0)
        return false;
    struct stat running {
    }, expected{};
    const std::string exe = "/proc/" + std::to_string(peer->pid) + "/exe";
    if (::stat(exe.c_str(), &running) != 0 || ::stat(expectedAppPath.c_str(), &expected) != 0)
        return false;
    return S_ISREG(expected.st_mode) && running.st_dev == expected.st_dev &&
           running.st_ino == expected.st_ino;
}

int runBrowserHost(const std::string& origin, const CompanionContext& ctx, const CompanionBuild& build) {
    // The build's extension, and one the user (or a test) admits besides it, as the app does.
    auto allowed = allowedExtensionOrigins(build.chromeExtensionId);
    if (const auto admitted = ctx.system->environment("ZV_ADMITTED_EXTENSION_ID"))
        for (const std::string& extra : allowedExtensionOrigins(*admitted))
            allowed.push_back(extra);
    if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end())
        return 0;
    // The host serves only the app it was installed with: a known identifier, and the app's
    // executable in the companion's own folder. A copy elsewhere stops here.
    const auto& ids = detail_BrowserHost::kAcceptedBundleIdentifiers;
    if (std::find(std::begin(ids), std::end(ids), build.bundleIdentifier) == std::end(ids))
        return 0;
    if (ctx.directory.empty() || build.appExecutableName.empty())
        return 0;
    const std::string appPath = wire::agentPfad(ctx.directory, build.appExecutableName);
    struct stat st {};
    if (::stat(appPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const std::string support = appSupportDirectory(ctx, build.bundleIdentifier);
    if (support.empty())
        return 0;
    ::signal(SIGPIPE, SIG_IGN);
    detail_BrowserHost::HostLoop loop(ctx, support + "/agent/browser.sock", appPath);
    return loop.run();
}

} // namespace zv::companion
