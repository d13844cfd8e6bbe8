#pragma once
// The update feed and the checks every download passes: where it may come from, which builds
// count, and the Ed25519 signature over the downloaded bytes.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace zv {

struct FeedItem {
    qint64 build = 0;
    QString displayVersion;
    QUrl url;
    QByteArray signature; // 64 raw bytes
    qint64 length = 0;
    bool operator==(const FeedItem&) const = default;
};

// https anywhere, plain http only to this machine.
bool isPermittedUpdateURL(const QUrl& url);

// {"items":[{"build":143,"version":"1.4.3","url":"…","length":123,"ed25519":"<base64>"}]}.
// Items that miss a field, carry a URL that is not permitted or a signature that is not 64 bytes
// are left out. Nothing when the document is no feed.
std::optional<std::vector<FeedItem>> parseUpdateFeed(const QByteArray& json);

// The newest item above `currentBuild` that was not skipped; never an older or the same build.
std::optional<FeedItem> newestUpdate(const std::vector<FeedItem>& items, qint64 currentBuild,
                                     std::optional<qint64> skippedBuild);

// True when `signature` is the Ed25519 signature of `data` under the 32-byte public key.
bool verifyEd25519(const QByteArray& publicKey, const QByteArray& data, const QByteArray& signature);
// The 32 raw bytes of a base64 key; nothing when it is not an Ed25519 public key.
std::optional<QByteArray> decodeEd25519PublicKey(const QString& base64);

} // namespace zv
