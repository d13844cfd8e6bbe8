#include "ZelvanVoiceSafari/SafariRelay.h"

#include "agent/wire/AgentJson.h"
#include "agent/wire/AgentSocket.h"
#include "base/JsonDepth.h"
#include "base/Uuid.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zv::safari {

namespace detail_SafariRelay {

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

nlohmann::json profileOf(const nlohmann::json& userInfo) {
    const auto it = userInfo.find("profile");
    if (it == userInfo.end())
        return nullptr;
    if (it->is_string())
        return *it;
    if (it->is_object()) {
        const auto uuid = it->find("uuid");
        if (uuid != it->end() && uuid->is_string())
            if (const auto bytes = parseUuid(uuid->get<std::string>()))
                return uuidText(*bytes);
    }
    return nullptr;
}

} // namespace detail_SafariRelay

std::optional<std::string> safariSocketPath(const RelayContext& ctx) {
    const auto name = wire::safariSocketFileName(ctx.extensionIdentifier);
    if (!name)
        return std::nullopt;
    const std::string container = wire::appGroupContainerPath(ctx.runtimeDirectory, ctx.groupIdentifier);
    // Only the app's own private container: a folder someone else made or can enter could hold
    // a listener that is not the app.
    if (container.empty() || !wire::isPrivateFolder(container))
        return std::nullopt;
    std::string path = container + "/" + *name;
    if (path.size() > wire::kAgentSocketMaxPath)
        return std::nullopt;
    return path;
}

nlohmann::json relayObject(const nlohmann::json& request) {
    nlohmann::json message = nullptr;
    nlohmann::json profile = nullptr;
    const auto items = request.is_object() ? request.find("inputItems") : request.end();
    if (items != request.end() && items->is_array() && !items->empty() && items->front().is_object()) {
        const auto& item = items->front();
        const auto userInfo = item.find("userInfo");
        if (userInfo != item.end() && userInfo->is_object()) {
            if (const auto m = userInfo->find("message"); m != userInfo->end())
                message = *m;
            profile = detail_SafariRelay::profileOf(*userInfo);
        }
    }
    return nlohmann::json::object({{"profile", profile}, {"message", message}});
}

std::optional<std::string> sendToApp(const nlohmann::json& relay, const RelayContext& ctx) {
    const std::string json = relay.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (json.empty() || json.size() > wire::kBrowserFrameMaxPayload)
        return std::string("frame");
    const auto path = safariSocketPath(ctx);
    const auto address = path ? wire::agentSocketAddress(*path) : std::nullopt;
    if (!address)
        return std::string("path");
    detail_SafariRelay::Socket s;
    s.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.fd < 0)
        return std::string("socket");
    const timeval second{1, 0};
    ::setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0)
        return std::string("connect");
    // The listener must be the user's own process, not whoever managed to bind the name.
    if (!wire::agentPeerIstGleicherNutzer(s.fd))
        return std::string("connect");
    unsigned char ack = 0;
    if (::recv(s.fd, &ack, 1, 0) != 1 || ack != wire::kBrowserRelayGreeting)
        return std::string("ack");
    const std::string frame = wire::browserFrameHeader(std::uint32_t(json.size()), true) + json;
    std::size_t written = 0;
    while (written < frame.size()) {
        const ssize_t n = ::send(s.fd, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::string("write");
        written += std::size_t(n);
    }
    return std::nullopt;
}

std::optional<std::string> refusalOf(std::string_view requestText) {
    if (requestText.size() > kMaxRequestBytes)
        return "request refused: larger than " + std::to_string(kMaxRequestBytes) + " bytes";
    if (!jsonDepthWithin(requestText))
        return "request refused: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
}

std::string replyItem(bool delivered) {
    const nlohmann::json reply = {
        {"userInfo", {{"message", {{"app", delivered ? "connected" : "unavailable"}}}}}};
    return reply.dump();
}

std::string handleExtensionRequest(const std::string& requestText, const RelayContext& ctx,
                                   void (*log)(const std::string& line)) {
    if (const auto refused = refusalOf(requestText)) {
        if (log)
            log(*refused);
        return replyItem(false);
    }
    // Text that is not JSON still sends a relay object, of nulls.
    const auto request = wire::parseAgentJson(requestText);
    const auto failed = sendToApp(relayObject(request.value_or(nlohmann::json())), ctx);
    if (failed && log)
        log("not delivered at " + *failed);
    return replyItem(!failed);
}

} // namespace zv::safari
