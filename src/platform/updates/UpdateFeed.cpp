#include "platform/updates/UpdateFeed.h"

#include "foundation/Json.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <memory>

namespace zv {

bool isPermittedUpdateURL(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

std::optional<std::vector<FeedItem>> parseUpdateFeed(const QByteArray& json) {
    const auto parsed = zv::json::parseDocument(json);
    if (!parsed || !parsed->isObject() || !parsed->object().value(u"items").isArray())
        return std::nullopt;
    const QJsonDocument& doc = *parsed;
    std::vector<FeedItem> items;
    for (const QJsonValue& value : doc.object().value(u"items").toArray()) {
        const QJsonObject o = value.toObject();
        const QJsonValue build = o.value(u"build");
        if (!build.isDouble() || build.toDouble() != double(build.toInteger()) ||
            !o.value(u"version").isString() || !o.value(u"url").isString() ||
            !o.value(u"ed25519").isString() || !o.value(u"length").isDouble())
            continue;
        FeedItem item;
        item.build = build.toInteger();
        item.displayVersion = o.value(u"version").toString();
        item.url = QUrl(o.value(u"url").toString(), QUrl::StrictMode);
        item.signature = QByteArray::fromBase64(o.value(u"ed25519").toString().toLatin1());
        item.length = o.value(u"length").toInteger();
        if (!isPermittedUpdateURL(item.url) || item.signature.size() != 64 || item.length <= 0)
            continue;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<FeedItem> newestUpdate(const std::vector<FeedItem>& items, qint64 currentBuild,
                                     std::optional<qint64> skippedBuild) {
    std::optional<FeedItem> best;
    for (const FeedItem& item : items) {
        if (item.build <= currentBuild || item.build == skippedBuild)
            continue;
        if (!best || item.build > best->build)
            best = item;
    }
    return best;
}

namespace detail_UpdateFeed {
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
} // namespace detail_UpdateFeed

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& data, const QByteArray& signature) {
    using namespace detail_UpdateFeed;
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            std::size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            std::size_t(data.size())) == 1;
}

std::optional<QByteArray> decodeEd25519PublicKey(const QString& base64) {
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    using namespace detail_UpdateFeed;
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), 32));
    if (!key)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace zv
