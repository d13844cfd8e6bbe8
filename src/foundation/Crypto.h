#pragma once
// Digests and random bytes.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zv {

QByteArray sha256(const QByteArray& data);
QString sha256Hex(const QByteArray& data); // lower-case hex
// Bytes from the kernel's CSPRNG; nothing if it could not deliver them.
std::optional<QByteArray> secureRandom(qsizetype size);

} // namespace zv
