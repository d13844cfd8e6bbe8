#pragma once
// Comparison of dotted version texts such as "2.10.1".

#include <QStringView>

#include <optional>

namespace zv {

// -1, 0 or 1 when the first version is lower, equal or higher; nothing when either text is no version.
// Pieces are split at "." with empty pieces dropped; each must be a decimal integer with an optional
// sign within 64 bits. Missing trailing pieces count as zero, so "1.2" equals "1.2.0".
std::optional<int> compareVersionTexts(QStringView first, QStringView second);

} // namespace zv
