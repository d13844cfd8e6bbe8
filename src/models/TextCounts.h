#pragma once
// Counting text the way a reader sees it.

#include <QStringView>

namespace zv {

// User-perceived characters (extended grapheme clusters), white space included.
qint64 graphemeCount(QStringView text);
// Non-empty pieces between white-space characters (Unicode white space, line breaks included).
qint64 wordCount(QStringView text);

} // namespace zv
