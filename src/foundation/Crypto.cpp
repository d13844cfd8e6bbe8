#include "foundation/Crypto.h"

#include "base/Uuid.h"

#include <QCryptographicHash>

namespace zv {

QByteArray sha256(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QString sha256Hex(const QByteArray& data) {
    return QString::fromLatin1(sha256(data).toHex());
}

std::optional<QByteArray> secureRandom(qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    if (size > 0 && !secureRandomBytes(out.data(), std::size_t(size)))
        return std::nullopt;
    return out;
}

} // namespace zv
