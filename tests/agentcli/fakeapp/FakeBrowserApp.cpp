// Stand-in for the app's browser bridge: listens on the given socket path, answers every frame
// (4-byte big-endian length + JSON object) with {"got":"<the payload as text>"} (or its size
// when that does not fit), and ends when
// its standard input closes.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zv::detail_FakeBrowserApp {
std::string escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}
} // namespace zv::detail_FakeBrowserApp

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    ::unlink(argv[1]);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, argv[1], sizeof addr.sun_path - 1);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 4) != 0)
        return 3;
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    std::vector<int> conns;
    std::vector<std::string> buffers;
    while (true) {
        std::vector<pollfd> fds{{0, POLLIN, 0}, {listener, POLLIN, 0}};
        for (int c : conns)
            fds.push_back({c, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 20000) <= 0)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            conns.push_back(::accept(listener, nullptr, nullptr));
            buffers.emplace_back();
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            char buf[65536];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0)
                return 0;
            std::string& b = buffers[i - 2];
            b.append(buf, std::size_t(n));
            while (b.size() >= 4) {
                const auto* u = reinterpret_cast<const unsigned char*>(b.data());
                const std::uint32_t len = (std::uint32_t(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
                if (b.size() < 4 + len)
                    break;
                std::string answer =
                    "{\"got\":\"" + zv::detail_FakeBrowserApp::escape(b.substr(4, len)) + "\"}";
                if (answer.size() > 65532) // too long to echo whole: report the size
                    answer = "{\"gotBytes\":" + std::to_string(len) + "}";
                const std::uint32_t m = std::uint32_t(answer.size());
                const char prefix[4] = {char(m >> 24), char(m >> 16), char(m >> 8), char(m)};
                std::string frame(prefix, 4);
                frame += answer;
                (void)::write(fds[i].fd, frame.data(), frame.size());
                b.erase(0, 4 + len);
            }
        }
    }
    return 0;
}
