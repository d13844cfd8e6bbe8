#include "stream/StreamingClient.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SpscHandoff.h"
#include "stream/StreamLog.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace zv {

QString toRaw(ProbeOutcome outcome) {
    switch (outcome) {
    case ProbeOutcome::Keep:
        return QStringLiteral("keep");
    case ProbeOutcome::Barrier:
        return QStringLiteral("barrier");
    case ProbeOutcome::Consume:
        return QStringLiteral("consume");
    }
    return QStringLiteral("keep");
}

namespace detail_StreamingClient {

// 256 ms of PCM per hand-off slot; a capture frame larger than that takes several slots.
struct AudioChunk {
    qint64 sendEpoch = 0;
    int audioEpoch = 0;
    quint32 bytes = 0;
    char data[8192];
};

struct BufferedFrame {
    bool control = false; // a text message; else a binary one
    QByteArray data;
};

const QByteArray kFinalizeFrame = QByteArrayLiteral(R"({"type":"finalize"})");

class Core : public std::enable_shared_from_this<Core> {
public:
    Core(StreamingClient* owner, QUrl url)
        : owner_(owner), url_(std::move(url)),
          queue_(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.ws-send"))), audio_(256) {}

    // --- state shared with the main thread ---
    mutable std::mutex lock;
    bool active = false;
    int generation = 0;
    bool transportErrorReported = false;
    int closeReportedGeneration = -1; // the service closed this connection: its later errors are moot
    std::atomic<qint64> sendEpoch{0};

    StreamingClient* owner_;
    std::mutex ownerLock;
    QUrl url_;
    std::shared_ptr<EventLoopQueue> queue_;

    // --- capture-thread hand-off ---
    SpscHandoff<AudioChunk> audio_;
    std::atomic<bool> drainPosted{false};
    std::atomic<quint64> droppedChunks{0};
    std::atomic<quint64> handledChunks{0};
    std::atomic<int> audioEpoch{0}; // mirrors the owner's, for the capture thread

    // --- queue-thread state ---
    struct Outgoing {
        bool binary;
        QByteArray data;
        std::function<void(bool)> done;
    };
    QPointer<QWebSocket> socket;
    int socketGeneration = -1;
    bool socketOpen = false;
    bool socketDead = false;     // failed or closed: takes no more messages
    std::deque<Outgoing> outbox; // handed over before the socket opened
    Cancellable handshakeTimer;

    bool buffering = true;
    std::vector<BufferedFrame> sendBuffer;
    qsizetype sendBufferBytes = 0;
    std::unique_ptr<OpusUplinkEncoder> encoder;
    bool opusFinished = false;
    bool opusFailed = false;
    int opusEpoch = 0;
    // The audio epoch the send state belongs to. Captured audio reaches the hand-off at once,
    // ahead of main-thread jobs posted before it: audio of a newer epoch waits here until the
    // job that starts that epoch has run.
    int stateAudioEpoch = 0;
    std::optional<AudioChunk> early;

    // Emitted under the owner's lock, so the client cannot go while a receiver runs; receivers
    // only post onwards.
    template <class Signal, class... Args> void notify(Signal signal, Args&&... args) {
        std::lock_guard guard(ownerLock);
        if (owner_)
            Q_EMIT(owner_->*signal)(std::forward<Args>(args)...);
    }

    void post(std::function<void(Core&)> job) {
        queue_->post([weak = weak_from_this(), job = std::move(job)] {
            if (auto self = weak.lock())
                job(*self);
        });
    }

    bool currentGenerationIs(int g) const {
        std::lock_guard guard(lock);
        return generation == g;
    }

    bool isCurrent(int g) const {
        std::lock_guard guard(lock);
        return active && generation == g;
    }

    void reportTransportError(const StreamTransportError& error, int g) {
        {
            std::lock_guard guard(lock);
            if (!active || generation != g || transportErrorReported || closeReportedGeneration == g)
                return;
            transportErrorReported = true;
        }
        qCInfo(lcStream).noquote() << QStringLiteral("WS Fehler: %1").arg(error.message);
        notify(&StreamingClient::transportFailed, error, g);
    }

    // --- socket (queue thread) ---

    void dropSocket(bool politely) {
        handshakeTimer.cancel();
        failOutbox();
        if (QWebSocket* old = socket.data()) {
            old->disconnect();
            if (politely && old->state() == QAbstractSocket::ConnectedState) {
                QObject::connect(old, &QWebSocket::disconnected, old, &QObject::deleteLater);
                old->close(QWebSocketProtocol::CloseCodeNormal);
            } else {
                old->abort();
                old->deleteLater();
            }
        }
        socket.clear();
        socketOpen = false;
        socketDead = false;
        socketGeneration = -1;
    }

    void failOutbox() {
        auto pending = std::exchange(outbox, {});
        for (Outgoing& item : pending)
            if (item.done)
                item.done(false);
    }

    void open(const QString& token, int g) {
        dropSocket(false);
        auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, queue_->context());
        socket = ws;
        socketGeneration = g;
        socketOpen = false;
        socketDead = false;
        const std::weak_ptr<Core> weak = weak_from_this();
        QObject::connect(ws, &QWebSocket::connected, ws, [weak, g] {
            if (auto self = weak.lock())
                self->opened(g);
        });
        QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [weak, g](const QString& text) {
            if (auto self = weak.lock())
                self->received(text.toUtf8(), g);
        });
        QObject::connect(ws, &QWebSocket::binaryMessageReceived, ws, [weak, g](const QByteArray& data) {
            if (auto self = weak.lock())
                self->received(QString::fromUtf8(data).toUtf8(), g);
        });
        QObject::connect(ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), ws,
                         [weak, g, ws](QAbstractSocket::SocketError error) {
                             const StreamTransportError failure{int(error), ws->errorString()};
                             // Handled after the events already due, so a close frame that came with the
                             // failure is reported first and the failure that follows it is dropped.
                             QMetaObject::invokeMethod(
                                 ws,
                                 [weak, g, failure] {
                                     if (auto self = weak.lock())
                                         self->failed(failure, g);
                                 },
                                 Qt::QueuedConnection);
                         });
        QObject::connect(ws, &QWebSocket::disconnected, ws, [weak, g, ws] {
            if (auto self = weak.lock())
                self->disconnected(ws, g);
        });
        QNetworkRequest request(url_);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        ws->open(request);
        handshakeTimer = Scheduler::current().after(
            *queue_, std::chrono::seconds(StreamingClient::kHandshakeSeconds), [weak, g] {
                if (auto self = weak.lock())
                    self->handshakeTimedOut(g);
            });
    }

    void handshakeTimedOut(int g) {
        if (socketGeneration != g || socketOpen || !socket)
            return;
        socketDead = true;
        failOutbox();
        reportTransportError(
            {int(QAbstractSocket::SocketTimeoutError), QStringLiteral("handshake timed out")}, g);
        socket->abort();
    }

    void opened(int g) {
        if (g != socketGeneration)
            return;
        handshakeTimer.cancel();
        socketOpen = true;
        if (isCurrent(g)) {
            qCInfo(lcStream) << "WS offen.";
            notify(&StreamingClient::opened);
        }
        auto pending = std::exchange(outbox, {});
        for (Outgoing& item : pending)
            write(std::move(item));
    }

    void received(const QByteArray& bytes, int g) {
        if (!isCurrent(g))
            return;
        if (auto message = StreamMessage::decode(bytes))
            notify(&StreamingClient::messageReceived, *message, g);
    }

    void failed(const StreamTransportError& error, int g) {
        if (g == socketGeneration) {
            socketDead = true;
            failOutbox();
        }
        reportTransportError(error, g);
    }

    void disconnected(QWebSocket* ws, int g) {
        const bool wasOpen = g == socketGeneration && socketOpen;
        if (g == socketGeneration) {
            socketDead = true;
            failOutbox();
        }
        const int code = int(ws->closeCode());
        if (!wasOpen || code == QWebSocketProtocol::CloseCodeAbnormalDisconnection) {
            reportTransportError({int(QAbstractSocket::RemoteHostClosedError), ws->errorString()}, g);
            return;
        }
        {
            std::lock_guard guard(lock);
            if (!active || generation != g || closeReportedGeneration == g)
                return;
            closeReportedGeneration = g;
        }
        qCInfo(lcStream).noquote() << QStringLiteral("WS geschlossen code=%1").arg(code);
        notify(&StreamingClient::closed, code, g);
    }

    void write(Outgoing item) {
        if (!socket || socketDead) {
            if (item.done)
                item.done(false);
            return;
        }
        const qint64 written = item.binary ? socket->sendBinaryMessage(item.data)
                                           : socket->sendTextMessage(QString::fromUtf8(item.data));
        if (item.done)
            item.done(written == item.data.size());
    }

    // Hands a message to connection g: queued until it opens, dropped when it is gone.
    void send(int g, bool binary, QByteArray data, std::function<void(bool)> done) {
        if (!socket || socketGeneration != g || socketDead) {
            if (done)
                done(false);
            return;
        }
        Outgoing item{binary, std::move(data), std::move(done)};
        if (!socketOpen)
            outbox.push_back(std::move(item));
        else
            write(std::move(item));
    }

    std::function<void(bool)> reportingFailure(int g) {
        return [weak = weak_from_this(), g](bool ok) {
            if (auto self = weak.lock(); self && !ok)
                self->reportTransportError({-1, QStringLiteral("send failed")}, g);
        };
    }

    // --- send state (queue thread) ---

    void drainAudio() {
        drainPosted.store(false, std::memory_order_release);
        if (early) {
            if (early->audioEpoch > stateAudioEpoch)
                return;
            take(*early);
            early.reset();
        }
        AudioChunk chunk;
        while (audio_.pop(chunk)) {
            if (chunk.audioEpoch > stateAudioEpoch) {
                early = chunk;
                return;
            }
            take(chunk);
        }
    }

    void take(const AudioChunk& chunk) {
        if (chunk.audioEpoch == stateAudioEpoch) // older: a dictation already over
            audioChunk(chunk.sendEpoch, QByteArrayView(chunk.data, chunk.bytes));
        handledChunks.fetch_add(1, std::memory_order_release);
    }

    void audioChunk(qint64 epoch, QByteArrayView pcm) {
        if (sendEpoch.load() != epoch)
            return;
        if (!encoder)
            return queueFrame(QByteArray(pcm.data(), pcm.size()), epoch);
        if (opusFinished)
            return;
        auto bundles = encoder->encode(pcm);
        if (!bundles)
            return failAudioEncoding();
        for (QByteArray& bundle : *bundles)
            queueFrame(std::move(bundle), epoch);
    }

    void failAudioEncoding() {
        opusFinished = true;
        opusFailed = true;
        sendBuffer.clear();
        sendBufferBytes = 0;
        notify(&StreamingClient::audioEncodingFailed, opusEpoch);
    }

    // The current connection when it may still take messages of send epoch s.
    std::optional<int> liveGeneration(qint64 s) {
        std::lock_guard guard(lock);
        if (sendEpoch.load() != s || !active)
            return std::nullopt;
        return generation;
    }

    void queueFrame(QByteArray frame, qint64 epoch) {
        if (buffering) {
            if (sendBufferBytes + frame.size() <= StreamingClient::kSendBufferLimit) {
                sendBufferBytes += frame.size();
                sendBuffer.push_back({false, std::move(frame)});
                return;
            }
            // Held audio of this size would be stale anyway: let it go and stream from here.
            qCWarning(lcStream) << "Sendepuffer voll, verworfen:" << sendBufferBytes;
            buffering = false;
            sendBuffer.clear();
            sendBufferBytes = 0;
        }
        if (auto g = liveGeneration(epoch))
            send(*g, true, std::move(frame), reportingFailure(*g));
    }

    void finalize(qint64 epoch) {
        drainAudio();
        if (sendEpoch.load() != epoch || opusFailed)
            return;
        if (encoder && !opusFinished) {
            opusFinished = true;
            auto bundles = encoder->flush();
            if (!bundles)
                return failAudioEncoding();
            for (QByteArray& bundle : *bundles)
                queueFrame(std::move(bundle), epoch);
        }
        if (buffering) {
            sendBufferBytes += kFinalizeFrame.size();
            sendBuffer.push_back({true, kFinalizeFrame});
        } else if (auto g = liveGeneration(epoch)) {
            send(*g, false, kFinalizeFrame, reportingFailure(*g));
        }
    }

    void flush(int g) {
        drainAudio();
        if (!buffering || !isCurrent(g))
            return;
        buffering = false;
        auto frames = std::exchange(sendBuffer, {});
        sendBufferBytes = 0;
        for (BufferedFrame& frame : frames)
            send(g, !frame.control, std::move(frame.data), reportingFailure(g));
    }
};

} // namespace detail_StreamingClient

std::optional<QUrl> StreamingClient::streamUrl(const QUrl& serviceBase) {
    if (!serviceBase.isValid() || serviceBase.host().isEmpty())
        return std::nullopt;
    QUrl url = serviceBase;
    const QString scheme = serviceBase.scheme().toLower();
    if (scheme == u"https") {
        url.setScheme(QStringLiteral("wss"));
    } else if (scheme == u"http") {
        const QHostAddress address(serviceBase.host());
        if (!(serviceBase.host().compare(u"localhost", Qt::CaseInsensitive) == 0 || address.isLoopback()))
            return std::nullopt;
        url.setScheme(QStringLiteral("ws"));
    } else {
        return std::nullopt;
    }
    url.setPath(QStringLiteral("/stream"));
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    return url;
}

StreamingClient::StreamingClient(QUrl url)
    : url_(std::move(url)), core_(std::make_shared<detail_StreamingClient::Core>(this, url_)) {}

StreamingClient::~StreamingClient() {
    {
        std::lock_guard guard(core_->ownerLock);
        core_->owner_ = nullptr;
    }
    close();
    // The socket and the send state end on the queue's thread, after the jobs already handed over.
    core_->queue_->post([core = core_] { core->dropSocket(true); });
}

void StreamingClient::beginSendEpoch() {
    std::lock_guard guard(core_->lock);
    core_->sendEpoch.fetch_add(1);
}

void StreamingClient::connect(const QString& token) {
    int g = 0;
    {
        std::lock_guard guard(core_->lock);
        core_->active = true;
        core_->transportErrorReported = false;
        g = ++core_->generation;
    }
    core_->post([token, g](detail_StreamingClient::Core& core) { core.open(token, g); });
}

void StreamingClient::beginAudio(std::unique_ptr<OpusUplinkEncoder> encoder) {
    const int a = ++audioEpoch_;
    core_->audioEpoch.store(a);
    auto box = std::make_shared<std::unique_ptr<OpusUplinkEncoder>>(std::move(encoder));
    core_->post([box, a](detail_StreamingClient::Core& core) {
        core.drainAudio(); // what belongs to the epoch before
        core.stateAudioEpoch = a;
        core.buffering = true;
        core.sendBuffer.clear();
        core.sendBufferBytes = 0;
        core.encoder = std::move(*box);
        core.opusFinished = false;
        core.opusFailed = false;
        core.opusEpoch = a;
        core.drainAudio();
    });
}

void StreamingClient::sendConfig(const DictationConfig& config) {
    const QByteArray json = config.toJson();
    int g = 0;
    {
        std::lock_guard guard(core_->lock);
        if (!core_->active)
            return;
        g = core_->generation;
    }
    core_->post([json, g](detail_StreamingClient::Core& core) {
        core.send(g, false, json, [weak = core.weak_from_this(), g](bool ok) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!ok)
                return self->reportTransportError({-1, QStringLiteral("configuration not sent")}, g);
            if (self->currentGenerationIs(g))
                self->notify(&StreamingClient::configSent, g);
        });
    });
}

void StreamingClient::flushSendBuffer(int generation) {
    {
        std::lock_guard guard(core_->lock);
        if (!core_->active || core_->generation != generation)
            return;
    }
    core_->post([generation](detail_StreamingClient::Core& core) { core.flush(generation); });
}

void StreamingClient::sendAudio(QByteArrayView pcm) {
    auto& core = *core_;
    const qint64 epoch = core.sendEpoch.load();
    detail_StreamingClient::AudioChunk chunk;
    chunk.sendEpoch = epoch;
    chunk.audioEpoch = core.audioEpoch.load();
    while (!pcm.isEmpty()) {
        const auto n = std::min<qsizetype>(pcm.size(), qsizetype(sizeof chunk.data));
        std::memcpy(chunk.data, pcm.data(), std::size_t(n));
        chunk.bytes = quint32(n);
        if (!core.audio_.push(chunk))
            core.droppedChunks.fetch_add(1, std::memory_order_relaxed);
        pcm = pcm.sliced(n);
    }
    if (!core.drainPosted.exchange(true, std::memory_order_acq_rel))
        core.post([](detail_StreamingClient::Core& c) { c.drainAudio(); });
}

void StreamingClient::finalize() {
    const qint64 epoch = core_->sendEpoch.load();
    core_->post([epoch](detail_StreamingClient::Core& core) { core.finalize(epoch); });
}

void StreamingClient::suppress(qint64 cmdSeq) {
    int g = 0;
    {
        std::lock_guard guard(core_->lock);
        if (!core_->active)
            return;
        g = core_->generation;
    }
    const QByteArray text = "{\"type\":\"suppress\",\"cmd_seq\":" + QByteArray::number(cmdSeq) + "}";
    core_->post([text, g](detail_StreamingClient::Core& core) { core.send(g, false, text, {}); });
}

void StreamingClient::sendProbeDecision(qint64 cmdSeq, ProbeOutcome outcome) {
    int g = 0;
    {
        std::lock_guard guard(core_->lock);
        if (!core_->active)
            return;
        g = core_->generation;
    }
    const QByteArray text = "{\"type\":\"probe_decision\",\"cmd_seq\":" + QByteArray::number(cmdSeq) +
                            ",\"outcome\":\"" + toRaw(outcome).toLatin1() + "\"}";
    core_->post([text, g](detail_StreamingClient::Core& core) { core.send(g, false, text, {}); });
}

void StreamingClient::close() {
    {
        std::lock_guard guard(core_->lock);
        core_->active = false;
        ++core_->generation;
    }
    core_->post([](detail_StreamingClient::Core& core) { core.dropSocket(true); });
}

void StreamingClient::abandon() {
    const int a = ++audioEpoch_;
    core_->audioEpoch.store(a);
    core_->post([a](detail_StreamingClient::Core& core) {
        core.drainAudio();
        core.stateAudioEpoch = a;
        core.opusFinished = true;
        core.buffering = false;
        core.sendBuffer.clear();
        core.sendBufferBytes = 0;
        core.drainAudio();
    });
    close();
}

StreamingClient::AudioCounts StreamingClient::audioCounts() const {
    return {core_->handledChunks.load(std::memory_order_acquire),
            core_->droppedChunks.load(std::memory_order_relaxed)};
}

int StreamingClient::currentGeneration() const {
    std::lock_guard guard(core_->lock);
    return core_->generation;
}

bool StreamingClient::hasReportedTransportError() const {
    std::lock_guard guard(core_->lock);
    return core_->transportErrorReported;
}

} // namespace zv
