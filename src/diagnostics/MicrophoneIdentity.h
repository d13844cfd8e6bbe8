#pragma once
// Short, stable keys for a microphone's manufacturer and model that never carry a serial
// number, a hardware address or a per-device identifier.

#include <QString>

#include <optional>

namespace zv {

inline constexpr int kMicManufacturerKeyLength = 32;
inline constexpr int kMicModelKeyLength = 40;

// Nothing when the text is absent, empty, identifies one device, or leaves no usable key.
// `keepsIdPair` keeps a trailing ":vendor:product" hex pair (USB devices).
std::optional<QString> hardwareIdentityKey(const std::optional<QString>& raw, int maxLength,
                                           bool keepsIdPair);
// Serial-like parts replaced by single spaces.
QString scrubbingSerials(const QString& text);
// Lower-case ASCII letters, digits and "_", ".", ":", "-" (may be empty).
QString identitySlug(const QString& text);
bool looksLikeHexSerial(const QString& token);
bool isLongDigitRun(const QString& token);
bool isValidIdentitySlug(const QString& text, int maxLength);

} // namespace zv
