#include "models/TextCounts.h"

#include <QTextBoundaryFinder>

namespace zv {

qint64 graphemeCount(QStringView text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

qint64 wordCount(QStringView text) {
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

} // namespace zv
