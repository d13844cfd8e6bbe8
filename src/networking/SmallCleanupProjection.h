#pragma once
// Projection of a lightly refined text onto the dictated words: every word stays exactly as
// dictated; only the gaps between words are taken from the refined text, and only where the
// change is safe (fewer marks, other spacing, a space after a mark that glued two words).

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace zv::SmallCleanupProjection {

QString project(const QString& dictated, const QString& cleaned);

struct Tokens {
    QList<QString> words;
    QList<QString> gaps; // words.size() + 1
};
Tokens tokenize(const QString& text);
QMap<int, int> alignWords(const QList<QString>& dictated, const QList<QString>& cleaned);
std::optional<std::pair<int, int>> resync(const QList<QString>& a, const QList<QString>& b, int i, int j);
struct Skeleton {
    QList<char32_t> kept;
    QList<int> counts;
};
Skeleton skeleton(const QString& gap);
QList<char32_t> marks(const QString& gap);
bool isProtectedGap(const QString& left, const QString& gap, const QString& right);

} // namespace zv::SmallCleanupProjection
