#include "networking/SmallCleanupProjection.h"

#include <QRegularExpression>

namespace zv::SmallCleanupProjection {

namespace detail_SmallCleanupProjection {

const QRegularExpression& wordPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}]+(?:['\u2019\u02BC_\u2010\u2011-][\\p{L}\\p{M}\\p{N}]+)*"));
    return pattern;
}

bool isMark(char32_t c) {
    return c == U'?' || c == U'.' || c == U',' || c == U'-' || c == U'\u2013' || c == U'\u2014';
}

bool sameText(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool isNumeric(const QString& word) {
    if (word.isEmpty())
        return false;
    for (char32_t c : word.toUcs4())
        if (!QChar::isNumber(c))
            return false;
    return true;
}

} // namespace detail_SmallCleanupProjection

Tokens tokenize(const QString& text) {
    Tokens t;
    qsizetype last = 0;
    auto it = detail_SmallCleanupProjection::wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        t.gaps.append(text.mid(last, m.capturedStart() - last));
        t.words.append(m.captured());
        last = m.capturedEnd();
    }
    t.gaps.append(text.mid(last));
    return t;
}

std::optional<std::pair<int, int>> resync(const QList<QString>& a, const QList<QString>& b, int i, int j) {
    const int maxA = std::min(int(a.size()) - i - 1, 24);
    const int maxB = std::min(int(b.size()) - j - 1, 24);
    const int d = maxA + maxB;
    if (d <= 0)
        return std::nullopt;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 1; k <= d; ++k) {
            for (int x = std::max(0, k - maxB); x <= std::min(k, maxA); ++x) {
                const int y = k - x;
                if (a[i + x] != b[j + y])
                    continue;
                if (pass == 1)
                    return std::pair{x, y};
                if (i + x + 1 < a.size() && j + y + 1 < b.size() && a[i + x + 1] == b[j + y + 1])
                    return std::pair{x, y};
            }
        }
    }
    return std::nullopt;
}

QMap<int, int> alignWords(const QList<QString>& dictated, const QList<QString>& cleaned) {
    auto normalise = [](const QList<QString>& words) {
        QList<QString> out;
        out.reserve(words.size());
        for (const QString& w : words)
            out.append(w.normalized(QString::NormalizationForm_C).toLower());
        return out;
    };
    const QList<QString> a = normalise(dictated);
    const QList<QString> b = normalise(cleaned);
    QMap<int, int> map;
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            map.insert(i++, j++);
        } else if (auto skip = resync(a, b, i, j)) {
            i += skip->first;
            j += skip->second;
        } else {
            ++i;
            ++j;
        }
    }
    return map;
}

Skeleton skeleton(const QString& gap) {
    Skeleton s;
    s.counts.append(0);
    for (char32_t c : gap.toUcs4()) {
        if (detail_SmallCleanupProjection::isMark(c))
            ++s.counts.last();
        else if (c != U' ') {
            s.kept.append(c);
            s.counts.append(0);
        }
    }
    return s;
}

QList<char32_t> marks(const QString& gap) {
    QList<char32_t> out;
    for (char32_t c : gap.toUcs4())
        if (detail_SmallCleanupProjection::isMark(c))
            out.append(c);
    return out;
}

bool isProtectedGap(const QString& left, const QString& gap, const QString& right) {
    using detail_SmallCleanupProjection::isNumeric;
    if (isNumeric(left) && isNumeric(right))
        return true;
    return gap.contains(QLatin1Char('.')) || gap.contains(QLatin1Char('@')) ||
           gap.contains(QLatin1Char('/')) || gap.contains(QLatin1Char(':'));
}

QString project(const QString& dictated, const QString& cleaned) {
    using detail_SmallCleanupProjection::sameText;
    if (sameText(dictated, cleaned))
        return dictated;
    const Tokens d = tokenize(dictated);
    const Tokens c = tokenize(cleaned);
    if (d.words.isEmpty() || c.words.isEmpty())
        return dictated;
    const QMap<int, int> map = alignWords(d.words, c.words);
    const int n = int(d.words.size());
    const int m = int(c.words.size());
    QList<QString> gaps = d.gaps;
    for (int g = 0; g <= n; ++g) {
        std::optional<int> k;
        if (g == 0) {
            if (map.value(0, -1) == 0)
                k = 0;
        } else if (g == n) {
            if (map.contains(n - 1) && map.value(n - 1) == m - 1)
                k = m;
        } else if (map.contains(g - 1) && map.contains(g) && map.value(g) == map.value(g - 1) + 1) {
            k = map.value(g);
        }
        if (!k)
            continue;
        const QString& dg = d.gaps[g];
        const QString& cg = c.gaps[*k];
        if (sameText(dg, cg))
            continue;
        const Skeleton ds = skeleton(dg);
        const Skeleton cs = skeleton(cg);
        if (ds.kept != cs.kept)
            continue;
        bool added = false;
        for (qsizetype p = 0; p < ds.counts.size(); ++p)
            added = added || cs.counts[p] > ds.counts[p];
        if (added)
            continue;
        if (g == 0 || g == n) {
            gaps[g] = cg;
        } else if (dg.contains(QLatin1Char(' '))) {
            if (cg.contains(QLatin1Char(' ')))
                gaps[g] = cg;
        } else if (marks(dg) == marks(cg) && !isProtectedGap(d.words[g - 1], dg, d.words[g])) {
            gaps[g] = cg;
        }
    }
    QString out;
    for (int g = 0; g < n; ++g)
        out += gaps[g] + d.words[g];
    return out + gaps[n];
}

} // namespace zv::SmallCleanupProjection
