#pragma once
// The native half of the Safari web extension: each request's message and profile go unchanged
// to the running app over the relay socket in the app-group container, and the extension is told
// at once whether the app took them. No state between requests; nothing is read back after the
// app's greeting byte.

#include "agent/wire/BrowserRelayWire.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv::safari {

// The largest request handled: the largest relay object the app accepts plus room for the
// envelope around it. A larger request could not be forwarded; it is refused before it is read
// whole or parsed.
inline constexpr std::size_t kMaxRequestBytes = wire::kBrowserFrameMaxPayload + 1024;

struct RelayContext {
    std::string extensionIdentifier; // this handler's bundle identifier
    std::string runtimeDirectory;    // $XDG_RUNTIME_DIR
    std::string groupIdentifier;     // the app group shared with the app
};

// The relay socket of this handler's app; none for another identifier, a missing or non-private
// container, or a path longer than a socket address holds.
std::optional<std::string> safariSocketPath(const RelayContext& ctx);

// {"profile": …, "message": …} from one request: its first input item's userInfo "message"
// (any JSON, null when absent) and "profile" (a string unchanged, {"uuid": …} as the upper-case
// UUID text, anything else null).
nlohmann::json relayObject(const nlohmann::json& request);

// Delivers the relay object; none when the whole frame was written, else the stage that failed:
// "frame", "path", "socket", "connect", "ack" or "write".
std::optional<std::string> sendToApp(const nlohmann::json& relay, const RelayContext& ctx);

// The line that says why a request is refused before it is parsed: larger than kMaxRequestBytes or
// nested deeper than kMaxJsonDepth. None for a request that is handled.
std::optional<std::string> refusalOf(std::string_view requestText);

// The reply item's JSON text: "connected" when the app took the relay object, else "unavailable".
std::string replyItem(bool delivered);

// Handles one request (the JSON text of the request) and returns the reply item's JSON text.
// `log` receives the line of a failed delivery, or of a refused request, which sends nothing.
std::string handleExtensionRequest(const std::string& requestText, const RelayContext& ctx,
                                   void (*log)(const std::string& line));

} // namespace zv::safari
