#pragma once
// One message of the speech service on the stream. Every field is optional; the decoder is
// lenient field by field, so one bad value never costs the rest of the message.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

struct StreamToken {
    std::optional<QString> text;
    std::optional<bool> isFinal;
    std::optional<QString> translationStatus;

    // "<fin>" and "<end>" (with surrounding spaces or tabs) mark positions and carry no text.
    bool isMarker() const;
    bool operator==(const StreamToken&) const = default;
};

struct StreamMessage {
    std::optional<std::vector<StreamToken>> tokens;
    std::optional<QString> finalText;
    std::optional<bool> finished;
    std::optional<qint64> errorCode;
    std::optional<QString> errorType;
    std::optional<QString> errorMessage;
    std::optional<bool> ready;
    std::optional<QString> clientReferenceId;
    std::optional<bool> diag;
    std::optional<qint64> segIdx;
    std::optional<bool> commandProbe;
    std::optional<qint64> cmdSeq;
    std::optional<QString> l1;
    std::optional<QString> raw;
    std::optional<bool> epochModeActive;
    std::optional<qint64> epochProto;
    std::optional<bool> epochMode;
    std::optional<bool> epoch;
    std::optional<qint64> epochId;
    std::optional<std::vector<qint64>> cmdSeqs;
    std::optional<bool> epochFallback;
    std::optional<QString> epochHeld;
    std::optional<QString> insertProvenance;
    std::optional<bool> epochAbort;
    std::optional<QString> reason;
    std::optional<bool> multilingualDetected;
    std::optional<QString> type;
    std::optional<qint64> audioMs;
    std::optional<bool> finalize;

    // Nothing when the bytes are not a JSON object.
    static std::optional<StreamMessage> decode(const QByteArray& json);

    bool isAck() const { return type == QStringLiteral("ack"); }
    // The same message without its text: only marker tokens stay, the texts become empty.
    StreamMessage droppingText() const;

    bool operator==(const StreamMessage&) const = default;
};

} // namespace zv
