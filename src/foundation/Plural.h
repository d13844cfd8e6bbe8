#pragma once
// Texts that count something. German and English use the singular for exactly one and the
// plural for every other count (zero and negative counts included), so a counted text is written
// in both forms and the count picks one.

#include <QString>

namespace zv {

// `one` for a count of 1, `other` for every other count; "%1" in the chosen form becomes the
// count. A form without "%1" is returned as it stands ("Ein Wort").
QString plural(qint64 count, const QString& one, const QString& other);

} // namespace zv
