#pragma once
// The values the browser bridge hands its owner: connection identities and snapshots, events,
// and the failures of starts and requests.

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>

namespace zv {

enum class BrowserKind { chrome, safari };
inline QString toRaw(BrowserKind k) {
    return k == BrowserKind::chrome ? QStringLiteral("chrome") : QStringLiteral("safari");
}

// One received message: the JSON text of one object, parsed by whoever takes it.
struct BrowserMessage {
    QByteArray data;
    bool operator==(const BrowserMessage&) const = default;
};

// One extension connection; a repeated hello on the same connection gives a new run.
struct BrowserConnectionID {
    QUuid id;
    std::uint64_t run = 0;
    bool operator==(const BrowserConnectionID&) const = default;
};

struct BrowserConnection {
    BrowserConnectionID handle;
    BrowserKind browser = BrowserKind::chrome;
    std::int32_t hostPID = 0;
    std::int32_t chromePID = 0;
    std::optional<QString> profile;
    std::optional<std::int64_t> protocolVersion;
    std::optional<QString> extensionVersion;
    bool ready = false;
    bool operator==(const BrowserConnection&) const = default;
};

struct BrowserBridgeEvent {
    struct Connected {
        BrowserConnection connection;
        bool operator==(const Connected&) const = default;
    };
    struct Hello {
        BrowserConnection connection;
        bool operator==(const Hello&) const = default;
    };
    struct AnchorLost {
        BrowserConnectionID handle;
        BrowserMessage message;
        bool operator==(const AnchorLost&) const = default;
    };
    struct Disconnected {
        BrowserConnectionID handle;
        bool operator==(const Disconnected&) const = default;
    };
    struct Diagnostic {
        QString text;
        std::optional<std::int32_t> hostPID;
        std::optional<std::int32_t> chromePID;
        BrowserKind browser = BrowserKind::chrome;
        bool operator==(const Diagnostic&) const = default;
    };
    std::variant<Connected, Hello, AnchorLost, Disconnected, Diagnostic> value;
    bool operator==(const BrowserBridgeEvent&) const = default;
};

struct BrowserBridgeStartError {
    enum class Case { system, alreadyRunning, invalidBundle, unsafeDirectory, occupiedSocket, pathTooLong };
    Case kind = Case::system;
    std::int32_t errorNumber = 0; // for `system`
    bool operator==(const BrowserBridgeStartError&) const = default;
};

// In this order; the "before send" cases and the refusals before them mean nothing was sent.
enum class BrowserBridgeFailure {
    connectionLost,
    timedOut,
    notReady,
    unsupportedProtocol,
    invalidRequest,
    busy,
    connectionLostBeforeSend,
    expiredBeforeSend,
};

// The outcome of one request: the reply, or a failure.
using BrowserSendResult = std::variant<BrowserMessage, BrowserBridgeFailure>;

} // namespace zv
