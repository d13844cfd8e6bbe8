#pragma once
// The one WebSocket client of the speech stream. It opens a connection with the bearer token,
// sends the configuration first, holds audio until the configuration is out, streams Opus
// bundles (or raw PCM without an encoder), sends the control frames and hands every service
// message on. It neither retries nor interprets: every event carries the number of the
// connection it came from, and the caller drops what is no longer current.
//
// Three numbers fence late work: the connection generation (every event), the send epoch (one
// per dictation: audio and finalize queued under an older one are dropped) and the audio epoch
// (one per encoder: an encoder failure names it).
//
// Threads: the socket, the send state and the encoder live on one event-loop queue
// ("…ws-send"). Main-thread calls and captured audio reach it in hand-over order. sendAudio()
// is the capture thread's entry (one producer at a time): it copies into a wait-free hand-off
// and never waits for the network or the encoder. The signals are emitted on the queue's thread:
// connect them with Qt::DirectConnection and post onwards to your own thread.

#include "stream/DictationConfig.h"
#include "stream/OpusUplinkEncoder.h"
#include "stream/StreamMessage.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

struct StreamTransportError {
    int socketError = -1; // QAbstractSocket::SocketError
    QString message;
    bool operator==(const StreamTransportError&) const = default;
};

// The three answers to a command probe; each is written as its own fixed word.
enum class ProbeOutcome { Keep, Barrier, Consume };
QString toRaw(ProbeOutcome outcome);

namespace detail_StreamingClient {
class Core;
}

class StreamingClient : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kSendBufferLimit = 4 * 1024 * 1024;
    static constexpr int kHandshakeSeconds = 60;

    // The stream endpoint of a service base URL: https gives wss, http only to loopback gives
    // ws; anything else has none. The path is /stream.
    static std::optional<QUrl> streamUrl(const QUrl& serviceBase);

    explicit StreamingClient(QUrl url);
    ~StreamingClient();
    StreamingClient(const StreamingClient&) = delete;
    StreamingClient& operator=(const StreamingClient&) = delete;

    void beginSendEpoch();
    void connect(const QString& token);
    // No encoder: raw PCM goes out as it comes.
    void beginAudio(std::unique_ptr<OpusUplinkEncoder> encoder);
    void sendConfig(const DictationConfig& config);
    void flushSendBuffer(int generation);
    void sendAudio(QByteArrayView pcm);
    void finalize();
    void suppress(qint64 cmdSeq);
    void sendProbeDecision(qint64 cmdSeq, ProbeOutcome outcome);
    void close();
    void abandon();

    int currentGeneration() const;
    bool hasReportedTransportError() const;
    int audioEpoch() const { return audioEpoch_; } // main thread

    // Captured audio taken off the hand-off (encoded and buffered or sent), and audio lost
    // because the send side fell behind; counted in hand-off slots, from any thread.
    struct AudioCounts {
        quint64 handled = 0;
        quint64 dropped = 0;
    };
    AudioCounts audioCounts() const;

    const QUrl& url() const { return url_; }

Q_SIGNALS:
    void messageReceived(const zv::StreamMessage& message, int generation);
    void opened();
    void configSent(int generation);
    void closed(int code, int generation);
    void transportFailed(const zv::StreamTransportError& error, int generation);
    void audioEncodingFailed(int audioEpoch);

private:
    friend class detail_StreamingClient::Core;
    QUrl url_;
    int audioEpoch_ = 0;
    std::shared_ptr<detail_StreamingClient::Core> core_;
};

} // namespace zv
