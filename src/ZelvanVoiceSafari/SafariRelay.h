#pragma once
// The native half of the Safari web extension: each request's message and profile go unchanged
// to the running app over the relay socket in the app-group container, and the extension is told
// at once whether the app took them. No state between requests; nothing is read back after the
// app's greeting byte.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zv::safari {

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

// Handles one request (the JSON text of the request) and returns the reply item's JSON text.
// `log` receives the line of a failed delivery.
std::string handleExtensionRequest(const std::string& requestText, const RelayContext& ctx,
                                   void (*log)(const std::string& line));

} // namespace zv::safari
