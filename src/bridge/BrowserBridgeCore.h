#pragma once
// The bridge's state and work, confined to the bridge queue. Only BrowserBridge and its tests
// include this.

#include "base/Clock.h"
#include "bridge/BrowserBridge.h"
#include "bridge/BrowserFrames.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"

#include <QHash>
#include <QJsonObject>

#include <map>
#include <sys/types.h>

class QSocketNotifier;

namespace zv {

class EventLoopQueue;
class DispatchQueue;

// Socket sources are disabled at once and deleted by their thread's event loop, so a handler may
// drop the record whose source is running it.
struct BrowserSourceDeleter {
    void operator()(QSocketNotifier* source) const;
};
using BrowserSource = std::unique_ptr<QSocketNotifier, BrowserSourceDeleter>;

class BrowserBridgeCore : public std::enable_shared_from_this<BrowserBridgeCore> {
public:
    static constexpr int kMaxChromeConnections = 8;
    static constexpr int kAcceptsPerWakeUp = 16;
    static constexpr qsizetype kReadChunk = 16384;
    static constexpr qsizetype kOutputLimit = 262144;
    static constexpr Duration kWriteStall = std::chrono::seconds(2);
    static constexpr Duration kRelayTimeout = std::chrono::seconds(2);
    static constexpr Duration kClearAllDeadline = std::chrono::seconds(2);
    static constexpr int kListenBacklog = 8;
    static constexpr std::size_t kMaxRelays = 32;
    static constexpr int kMaxSafariInstances = 16;
    static constexpr Duration kLivenessTick = std::chrono::seconds(5);
    static constexpr Duration kSilence = std::chrono::seconds(45);
    static constexpr std::size_t kMaxPending = 64;
    static constexpr qsizetype kMaxFieldBytes = 64;

    struct Pending {
        std::uint64_t run = 0;
        std::optional<QString> token;
        Duration deadline{};
        Cancellable timer;
        BrowserBridge::Completion complete;
    };

    struct Peer {
        BrowserConnectionID handle;
        BrowserKind browser = BrowserKind::chrome;
        int fd = -1;
        std::int32_t hostPID = 0;
        std::int32_t chromePID = 0;
        std::optional<QString> instance;
        std::optional<QString> profile;
        double bootAt = 0;
        Duration lastSeen{};
        BrowserSource read;
        BrowserSource write;
        std::optional<Cancellable> stall;
        BrowserFrames input;
        QByteArray output;
        std::optional<std::int64_t> version;
        std::optional<QString> extensionVersion;
        bool ready = false;
        std::map<QString, Pending> pending;
    };

    struct Relay {
        int fd = -1;
        BrowserSource source;
        Cancellable timer;
        BrowserFrames input;
    };

    struct Listener {
        int fd = -1;
        BrowserSource source;
        QString path;
        dev_t device = 0;
        ino_t inode = 0;
    };

    using Peers = QHash<QUuid, std::shared_ptr<Peer>>;

    explicit BrowserBridgeCore(BrowserBridge::Config config);
    ~BrowserBridgeCore();

    // Runs `job` on the bridge queue and waits for it (inline when already there); false when it
    // did not finish within 10 s.
    bool runSync(const Job& job);

    // Everything below runs on the bridge queue.
    std::expected<void, BrowserBridgeStartError> start();
    std::expected<void, BrowserBridgeStartError> startSafari(const QString& containerFolder);
    void announceToSafari();
    void dropSafariConnections();
    void dropChromeConnections(std::int32_t chromePID);
    void teardown();
    void prepareSend(QJsonObject message, BrowserConnectionID to, Duration deadline,
                     BrowserBridge::Completion completion);

    // One snapshot per record, in the table's order.
    static std::vector<BrowserConnection> connectionList(const Peers& peers);

    std::shared_ptr<EventLoopQueue> queue;
    std::shared_ptr<DispatchQueue> callbacks;
    BrowserBridge::Config config;
    Listener chrome;
    Listener safari;
    std::optional<Cancellable> safariLiveness;
    std::map<int, std::unique_ptr<Relay>> relays;
    std::uint64_t serial = 0;
    Peers peers;

private:
    // Listener and socket folder.
    std::expected<void, BrowserBridgeStartError> openListener(const QString& path, Listener& out,
                                                              void (BrowserBridgeCore::*onReadable)());
    static void closeListener(Listener& listener);

    // Chrome connections.
    void acceptChrome();
    void readChrome(const QUuid& id, const Peer* expected);
    void flush(const QUuid& id, const Peer* expected);
    bool queueOutput(Peer& peer, const QByteArray& frame);
    bool sendObject(Peer& peer, const QJsonObject& object);

    // Messages shared by both browsers. False when the message was malformed.
    bool handleMessage(const std::shared_ptr<Peer>& peer, const QByteArray& payload);
    void startClearAll(const std::shared_ptr<Peer>& peer);
    void clearAllCompleted(const QUuid& id, BrowserConnectionID handle, const BrowserSendResult& result);
    void handleReply(Peer& peer, const QJsonObject& reply, const QByteArray& payload);

    // Safari relays and instances.
    void acceptRelays();
    void readRelay(int fd);
    void removeRelay(int fd);
    void handleEnvelope(const QByteArray& payload);
    void livenessTick();
    // True when `peer` itself was dropped in favour of a newer instance.
    bool deduplicate(const std::shared_ptr<Peer>& peer);

    // Requests.
    void enqueue(const std::shared_ptr<Peer>& peer, QJsonObject object, std::optional<QString> token,
                 Duration deadline, BrowserBridge::Completion completion);
    void requestExpired(const QUuid& id, BrowserConnectionID handle, const QString& requestId);
    static void failAllPending(Peer& peer, BrowserBridgeFailure failure);

    // Records.
    void drop(const std::shared_ptr<Peer>& peer);
    bool isCurrent(const QUuid& id, const Peer* expected) const;
    static BrowserConnection snapshot(const Peer& peer);
    void emitEvent(BrowserBridgeEvent event);
    void diagnostic(const char* text, BrowserKind browser, std::optional<std::int32_t> hostPID = std::nullopt,
                    std::optional<std::int32_t> chromePID = std::nullopt);
    int safariCount() const;
    Duration now() const;
    qint64 wallMs() const;

    bool tornDown_ = false;
};

} // namespace zv
