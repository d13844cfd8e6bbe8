#pragma once
// A scripted extension end for the bridge tests: a real Unix socket to the bridge, frames out,
// frames in, with every wait on real I/O bounded by the test scheduler's pumpUntil.

#include "agent/wire/AgentSocket.h"
#include "bridge/BrowserBridge.h"
#include "bridge/BrowserFrames.h"
#include "foundation/Json.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <deque>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::test {

class BridgeTestPeer {
public:
    explicit BridgeTestPeer(const QString& path) {
        const auto address = wire::agentSocketAddress(QFile::encodeName(path).toStdString());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (address &&
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        input_.bigEndian = true;
    }
    ~BridgeTestPeer() { close(); }
    BridgeTestPeer(const BridgeTestPeer&) = delete;
    BridgeTestPeer& operator=(const BridgeTestPeer&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

    void sendBytes(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += n;
        }
    }
    void send(const QJsonObject& message) {
        sendBytes(*BrowserFrames::frame(QJsonDocument(message).toJson(QJsonDocument::Compact), true));
    }

    // The next message from the bridge, or none when none came (or the bridge closed).
    std::optional<QJsonObject> next() {
        scheduler().pumpUntil([this] {
            readAvailable();
            return !messages_.empty() || closed_;
        });
        if (messages_.empty())
            return std::nullopt;
        QJsonObject m = messages_.front();
        messages_.pop_front();
        return m;
    }
    // True once the bridge has closed the connection.
    bool waitClosed() {
        return scheduler().pumpUntil([this] {
            readAvailable();
            return closed_;
        });
    }
    // Reads without waiting: true when the bridge closed.
    bool closedNow() {
        readAvailable();
        return closed_;
    }
    // Drains what arrived so far.
    std::vector<QJsonObject> drain() {
        readAvailable();
        std::vector<QJsonObject> out(messages_.begin(), messages_.end());
        messages_.clear();
        return out;
    }

    // Greets with protocol 1, answers clear_all with "ok"; returns false when something differs.
    bool handshake() {
        auto hello = next();
        auto app = next();
        if (!hello || !app || hello->value(u"type") != QStringLiteral("hello") ||
            app->value(u"event") != QStringLiteral("app"))
            return false;
        send(QJsonObject{{QStringLiteral("event"), QStringLiteral("hello")},
                         {QStringLiteral("protocol"), 1},
                         {QStringLiteral("extensionVersion"), QStringLiteral("1.0")}});
        auto appAgain = next();
        auto clear = next();
        if (!appAgain || !clear || clear->value(u"type") != QStringLiteral("clear_all"))
            return false;
        send(QJsonObject{{QStringLiteral("id"), clear->value(u"id")},
                         {QStringLiteral("result"), QStringLiteral("ok")}});
        return true;
    }

private:
    void readAvailable() {
        if (fd_ < 0)
            return;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n <= 0) {
                closed_ = true;
                return;
            }
            const auto frames = input_.append(QByteArray(buffer, qsizetype(n)));
            if (!frames) {
                closed_ = true;
                return;
            }
            for (const QByteArray& p : *frames)
                messages_.push_back(json::parseObject(p).value_or(QJsonObject()));
        }
    }

    int fd_ = -1;
    bool closed_ = false;
    BrowserFrames input_;
    std::deque<QJsonObject> messages_;
};

// Collects the bridge's events (they arrive on the events queue).
class BridgeEventLog {
public:
    // What the bridge hands its events to.
    std::shared_ptr<BrowserBridgeEvents> sink() {
        class Into final : public BrowserBridgeEvents {
        public:
            explicit Into(BridgeEventLog& log) : log_(log) {}
            void bridgeEvent(const BrowserBridgeEvent& e) override {
                std::lock_guard lock(log_.mutex_);
                log_.events_.push_back(e);
            }

        private:
            BridgeEventLog& log_;
        };
        return std::make_shared<Into>(*this);
    }
    std::vector<BrowserBridgeEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    template <class T> std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& e : events())
            if (const auto* v = std::get_if<T>(&e.value))
                out.push_back(*v);
        return out;
    }
    std::vector<QString> diagnostics() const {
        std::vector<QString> out;
        for (const auto& d : all<BrowserBridgeEvent::Diagnostic>())
            out.push_back(d.text);
        return out;
    }
    bool hasDiagnostic(const char* text) const {
        const auto d = diagnostics();
        return std::find(d.begin(), d.end(), QString::fromLatin1(text)) != d.end();
    }
    // Waits (real I/O, virtual time still) until `pred` holds over the events.
    bool waitFor(const std::function<bool(const BridgeEventLog&)>& pred) {
        return scheduler().pumpUntil([&] {
            scheduler().settle();
            return pred(*this);
        });
    }
    bool waitForDiagnostic(const char* text) {
        return waitFor([text](const BridgeEventLog& l) { return l.hasDiagnostic(text); });
    }
    bool waitForReadyHello(int count = 1) {
        return waitFor([count](const BridgeEventLog& l) {
            int n = 0;
            for (const auto& h : l.all<BrowserBridgeEvent::Hello>())
                n += h.connection.ready ? 1 : 0;
            return n >= count;
        });
    }

private:
    mutable std::mutex mutex_;
    std::vector<BrowserBridgeEvent> events_;
};

// Admits every peer of the same user, as the real checks would for the right programs.
class SameUserPeerChecks : public BrowserPeerChecks {
public:
    std::optional<std::pair<std::int32_t, std::int32_t>> verifyChromePeer(int fd) const override {
        const auto cred = wire::agentPeerCredentials(fd);
        if (!cred || cred->uid != ::geteuid())
            return std::nullopt;
        return std::pair{std::int32_t(cred->pid), std::int32_t(4242)};
    }
    bool verifySafariRelay(int fd, const QString&) const override {
        return wire::agentPeerIstGleicherNutzer(fd);
    }
};

inline std::shared_ptr<const BrowserPeerChecks> sameUserChecks() {
    return std::make_shared<SameUserPeerChecks>();
}

} // namespace zv::test
