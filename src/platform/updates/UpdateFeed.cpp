#include "platform/updates/UpdateFeed.h"

#include "foundation/Json.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <memory>
#include <optional>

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

#define ZV_CRYPTO_STRINGIFY_(x) #x
#define ZV_CRYPTO_STRINGIFY(x) ZV_CRYPTO_STRINGIFY_(x)

namespace detail_UpdateFeed {

// OpenSSL's signature functions, from its library opened with the first check of a signature: a
// run that checks none maps none of it.
struct Crypto {
    decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&::EVP_PKEY_free) freeKey = nullptr;
    decltype(&::EVP_MD_CTX_new) newContext = nullptr;
    decltype(&::EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&::EVP_DigestVerify) verify = nullptr;
};

// The major version the program was built against (another one has another interface); none
// when the library or one of its functions is missing.
const Crypto* crypto() {
    static const std::optional<Crypto> opened = []() -> std::optional<Crypto> {
        // The handle stays open for the rest of the run.
        void* handle =
            dlopen("libcrypto.so." ZV_CRYPTO_STRINGIFY(OPENSSL_SHLIB_VERSION), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        Crypto c;
        c.newRawPublicKey =
            reinterpret_cast<decltype(c.newRawPublicKey)>(dlsym(handle, "EVP_PKEY_new_raw_public_key"));
        c.freeKey = reinterpret_cast<decltype(c.freeKey)>(dlsym(handle, "EVP_PKEY_free"));
        c.newContext = reinterpret_cast<decltype(c.newContext)>(dlsym(handle, "EVP_MD_CTX_new"));
        c.freeContext = reinterpret_cast<decltype(c.freeContext)>(dlsym(handle, "EVP_MD_CTX_free"));
        c.verifyInit = reinterpret_cast<decltype(c.verifyInit)>(dlsym(handle, "EVP_DigestVerifyInit"));
        c.verify = reinterpret_cast<decltype(c.verify)>(dlsym(handle, "EVP_DigestVerify"));
        if (!c.newRawPublicKey || !c.freeKey || !c.newContext || !c.freeContext || !c.verifyInit || !c.verify)
            return std::nullopt;
        return c;
    }();
    return opened ? &*opened : nullptr;
}

} // namespace detail_UpdateFeed

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& data, const QByteArray& signature) {
    using namespace detail_UpdateFeed;
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const Crypto* c = crypto();
    if (!c)
        return false;
    const auto freeKey = [c](EVP_PKEY* k) { c->freeKey(k); };
    const auto freeContext = [c](EVP_MD_CTX* x) { c->freeContext(x); };
    std::unique_ptr<EVP_PKEY, decltype(freeKey)> key(
        c->newRawPublicKey(EVP_PKEY_ED25519, nullptr,
                           reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        freeKey);
    std::unique_ptr<EVP_MD_CTX, decltype(freeContext)> context(c->newContext(), freeContext);
    if (!key || !context || c->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return c->verify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                     std::size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                     std::size_t(data.size())) == 1;
}

// An Ed25519 public key is any 32 bytes (the library takes them as they are); the point is
// checked with each signature.
std::optional<QByteArray> decodeEd25519PublicKey(const QString& base64) {
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace zv
