#include "bridge/BrowserFrames.h"

#include "agent/wire/BrowserRelayWire.h"
#include "base/JsonDepth.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace zv {

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    (void)text;
    return !decoder.hasError();
}

std::expected<QJsonObject, BrowserFrames::Failure> BrowserFrames::checkPayload(const QByteArray& payload) {
    if (!isValidUtf8(payload))
        return std::unexpected(Failure::malformed);
    if (!jsonDepthWithin(std::string_view(payload.constData(), std::size_t(payload.size()))))
        return std::unexpected(Failure::unparsable);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(Failure::unparsable);
    if (!doc.isObject())
        return std::unexpected(Failure::malformed);
    return doc.object();
}

std::expected<std::vector<QByteArray>, BrowserFrames::Failure>
BrowserFrames::append(const QByteArray& chunk) {
    if (std::size_t(chunk.size()) > wire::kBrowserFrameMax)
        return std::unexpected(Failure::oversized);
    std::vector<QByteArray> payloads;
    qsizetype position = 0;
    while (position < chunk.size()) {
        const qsizetype room = qsizetype(wire::kBrowserFrameMax) - buffer.size();
        const qsizetype n = std::min(chunk.size() - position, room);
        if (n <= 0)
            return std::unexpected(Failure::oversized);
        buffer.append(chunk.constData() + position, n);
        position += n;
        while (buffer.size() >= 4) {
            const std::uint32_t length =
                wire::browserFrameLength(std::string_view(buffer.constData(), 4), bigEndian);
            if (length == 0 || length > wire::kBrowserFrameMaxPayload)
                return std::unexpected(Failure::oversized);
            if (std::size_t(buffer.size()) < 4 + std::size_t(length))
                break;
            QByteArray payload = buffer.mid(4, qsizetype(length));
            if (auto checked = checkPayload(payload); !checked)
                return std::unexpected(checked.error());
            payloads.push_back(std::move(payload));
            buffer.remove(0, 4 + qsizetype(length));
        }
    }
    return payloads;
}

std::expected<QByteArray, BrowserFrames::Failure> BrowserFrames::frame(const QByteArray& payload,
                                                                       bool bigEndian) {
    if (payload.isEmpty() || std::size_t(payload.size()) > wire::kBrowserFrameMaxPayload)
        return std::unexpected(Failure::oversized);
    if (auto checked = checkPayload(payload); !checked)
        return std::unexpected(checked.error());
    const std::string header = wire::browserFrameHeader(std::uint32_t(payload.size()), bigEndian);
    return QByteArray(header.data(), qsizetype(header.size())) + payload;
}

std::expected<QByteArray, BrowserFrames::Failure> BrowserFrames::encodeObject(const QJsonObject& object) {
    // Qt keeps object keys sorted, so the compact text is already in key order.
    QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (auto framed = frame(payload, true); !framed)
        return std::unexpected(framed.error());
    return payload;
}

} // namespace zv
