#pragma once
// The checks on the process at the other end of a socket the browser bridge accepted. Called on
// the bridge's queue.

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace zv {

class BrowserPeerChecks {
public:
    virtual ~BrowserPeerChecks() = default;
    // The companion's and its browser's process ids, or none when the peer is refused.
    virtual std::optional<std::pair<std::int32_t, std::int32_t>> verifyChromePeer(int fd) const = 0;
    // True when the relay peer is this app's Safari handler for `expectedIdentifier`.
    virtual bool verifySafariRelay(int fd, const QString& expectedIdentifier) const = 0;
};

} // namespace zv
