#pragma once
// The app's local server for the browser extensions. Two Unix stream sockets: agent/browser.sock
// in the application support folder, where the companion connects while Chrome runs it as its
// native-messaging host, and the Safari relay socket in the app-group container, where the Safari
// handler delivers one extension message per connection. For every verified connection it keeps a
// record, runs the greeting and the clear_all handshake that make it ready, passes notices to the
// owner as events and carries the owner's requests and their replies.
//
// All state lives on the serial queue "at.qelto.zelvan.zodi.browser-bridge" (a thread with its own
// event loop, so socket readiness arrives there); events reach the owner on
// "at.qelto.zelvan.zodi.browser-events", in the order the bridge emits them. Every time-out is a
// scheduler timer on the bridge queue.

#include "bridge/BrowserBridgeTypes.h"
#include "bridge/BrowserPeerChecks.h"

#include <QJsonObject>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

class BrowserBridgeCore;

// Where requests to the browser extensions go: the bridge, or a stand-in.
class BrowserRequests {
public:
    using Completion = std::function<void(BrowserSendResult)>;
    virtual ~BrowserRequests() = default;
    // Sends one request (the JSON text of one object) and reports the reply or a failure exactly
    // once, on any thread; `completion` must only hand the result on.
    virtual void send(const QByteArray& message, BrowserConnectionID to, double timeoutSeconds,
                      Completion completion) = 0;
};

// The way to the Safari extension. Called on the bridge's queue.
class SafariExtensionMessages {
public:
    virtual ~SafariExtensionMessages() = default;
    // Hands one JSON message to the Safari extension; true when it was taken.
    virtual bool sendToSafari(const QByteArray& message) = 0;
};

// Hears the bridge's events, one after the other on the bridge's callback queue.
class BrowserBridgeEvents {
public:
    virtual ~BrowserBridgeEvents() = default;
    virtual void bridgeEvent(const BrowserBridgeEvent& event) = 0;
};

class BrowserBridge final : public BrowserRequests {
public:
    struct Config {
        std::optional<QString> bundleIdentifier;
        // The app's application support folder; agent/browser.sock lives below it.
        QString applicationSupport;
        std::shared_ptr<BrowserBridgeEvents> events;     // none: the events go nowhere
        std::shared_ptr<SafariExtensionMessages> safari; // none: the Safari listener cannot start
        // The checks on the process at the other end of an accepted socket.
        std::shared_ptr<const BrowserPeerChecks> checks;
    };

    // Creates both queues and empty tables; opens nothing.
    explicit BrowserBridge(Config config);
    // Closes both listeners and every connection, ends pending requests with connectionLost and
    // removes the socket files it bound. No events are sent.
    ~BrowserBridge() override;
    BrowserBridge(const BrowserBridge&) = delete;
    BrowserBridge& operator=(const BrowserBridge&) = delete;

    using StartError = BrowserBridgeStartError;
    using Failure = BrowserBridgeFailure;

    // Opens the Chrome listener (synchronously on the bridge queue).
    std::expected<void, StartError> start();
    // Opens the Safari relay listener in the container folder and starts the liveness check.
    std::expected<void, StartError> startSafari(const QString& containerFolder);
    // Asks every Safari instance to announce itself (asynchronous).
    void announceToSafari();
    // Drops every Safari record, as when Safari quits (asynchronous).
    void dropSafariConnections();
    // Drops every Chrome record of that browser process, which has ended (asynchronous).
    void dropChromeConnections(std::int32_t chromePID);

    // A snapshot of every connection record, read on the bridge queue.
    std::vector<BrowserConnection> connections() const;

    // Sends one request (the JSON text of one object) and reports the reply or a failure exactly
    // once; `completion` runs on the bridge queue and must only hand the result on. A timeout that
    // is not a finite number in (0, 600] seconds fails with invalidRequest at once.
    void send(const QByteArray& message, BrowserConnectionID to, double timeoutSeconds,
              Completion completion) override;

    // The socket paths, none for a bundle identifier without one.
    static std::optional<QString> chromeSocketPath(const std::optional<QString>& bundleIdentifier,
                                                   const QString& applicationSupport);
    static std::optional<QString> safariSocketPath(const std::optional<QString>& bundleIdentifier,
                                                   const QString& containerFolder);

private:
    std::shared_ptr<BrowserBridgeCore> core_;
};

} // namespace zv
