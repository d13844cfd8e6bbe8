#include "services/DictionaryLearningDiff.h"

#include "base/Uuid.h"
#include "stores/DictionaryLearning.h"
#include "text/Characters.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zv::detail_DictionaryLearningDiff {

using Words = QList<DictionaryLearningDiff::Word>;

const QRegularExpression& wordPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}]+(?:[.'\u2019\u02BC_\u2010\u2011-][\\p{L}\\p{M}\\p{N}]+)*"));
    return pattern;
}

QStringView gapBefore(const QString& text, const Words& words, qsizetype k) {
    const qsizetype start = words[k - 1].end();
    return QStringView(text).mid(start, words[k].location - start);
}

bool isSentenceMark(QStringView c) {
    return c == u"." || c == u"!" || c == u"?" || c == u"\u2026";
}

// The words of a text as integer ids shared by the texts of one call (equal ids: equal words).
struct WordIds {
    QHash<QString, int> ids;
    std::vector<int> of(const Words& words) {
        std::vector<int> out;
        out.reserve(words.size());
        for (const auto& w : words) {
            auto it = ids.constFind(w.normalized);
            if (it == ids.cend())
                it = ids.insert(w.normalized, int(ids.size()));
            out.push_back(it.value());
        }
        return out;
    }
};

QString span(const QString& text, const Words& words, qsizetype first, qsizetype last) {
    return text.mid(words[first].location, words[last].end() - words[first].location);
}

qsizetype characterCount(const QString& text) {
    return chars::count(text);
}

QString newCandidateID() {
    return QString::fromStdString(makeUuidText());
}

// The result of one aligned window.
struct Window {
    bool found = false;
    bool changed = false;
    qsizetype c0 = 0, c1 = 0;
    DictionaryLearningDiff::Segment segment;
};

struct Entry {
    QList<DictionaryLearningCandidate> candidates;
    qsizetype beforeStart = 0, beforeEnd = 0, afterStart = 0, afterEnd = 0;
};

// From the location of the first context word to the end of the last one, around words s ..< e.
std::pair<qsizetype, qsizetype> contextRange(const QString& text, const Words& w, qsizetype s, qsizetype e) {
    const qsizetype c = w.size();
    auto stops = [&](qsizetype k) { // the gap before word k ends a sentence
        for (QStringView ch : chars::all(gapBefore(text, w, k)))
            if (isSentenceMark(ch) || ch == u"\n")
                return true;
        return false;
    };
    qsizetype k = s;
    while (k > std::max<qsizetype>(s - 40, 0) && !stops(k))
        --k;
    const qsizetype firstWord = std::min(std::max<qsizetype>(s - 8, 0), k);
    qsizetype t = e - 1;
    const qsizetype limit = std::min(e + 39, c - 1);
    while (t < limit && !stops(t + 1))
        ++t;
    const qsizetype lastWord = std::max(std::min(e + 7, c - 1), t);
    return {w[firstWord].location, w[lastWord].end()};
}

} // namespace zv::detail_DictionaryLearningDiff

namespace zv {

QList<DictionaryLearningDiff::Word> DictionaryLearningDiff::tokenize(const QString& text) {
    using namespace detail_DictionaryLearningDiff;
    QList<Word> out;
    auto it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString t = m.captured();
        out.append({t, t.normalized(QString::NormalizationForm_C), m.capturedStart(), m.capturedLength()});
    }
    return out;
}

QStringList DictionaryLearningDiff::words(const QString& text) {
    QStringList out;
    for (const Word& w : tokenize(text))
        out.append(w.text);
    return out;
}

bool DictionaryLearningDiff::sameClause(const QString& text, const QList<Word>& words, qsizetype k) {
    using namespace detail_DictionaryLearningDiff;
    if (k <= 0 || k >= words.size())
        return true;
    for (QStringView c : chars::all(gapBefore(text, words, k))) {
        if (chars::isLineBreak(c) || isSentenceMark(c) || c == u";" || c == u":")
            return false;
    }
    return true;
}

bool DictionaryLearningDiff::beginsSentence(const QString& text, const QList<Word>& words, qsizetype k) {
    using namespace detail_DictionaryLearningDiff;
    if (k <= 0 || k >= words.size())
        return true;
    for (QStringView c : chars::all(gapBefore(text, words, k)))
        if (isSentenceMark(c) || c == u"\n")
            return true;
    return false;
}

bool DictionaryLearningDiff::isSpaceJoined(const QString& text, const QList<Word>& words, qsizetype from,
                                           qsizetype to) {
    using namespace detail_DictionaryLearningDiff;
    for (qsizetype k = from + 1; k < to; ++k) {
        const QStringView gap = gapBefore(text, words, k);
        if (gap.isEmpty())
            return false;
        for (QChar c : gap)
            if (c != u' ')
                return false;
    }
    return true;
}

qsizetype DictionaryLearningDiff::editDistance(const QString& a, const QString& b) {
    const auto x = chars::all(a);
    const auto y = chars::all(b);
    if (x.empty())
        return qsizetype(y.size());
    if (y.empty())
        return qsizetype(x.size());
    std::vector<qsizetype> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        row[j] = qsizetype(j);
    for (std::size_t i = 1; i <= x.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = qsizetype(i);
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const qsizetype up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[y.size()];
}

std::optional<DictionaryLearningDiff::Located>
DictionaryLearningDiff::locate(const QString& delivered, const QString& field,
                               const std::optional<Neighbors>& neighbors) {
    using namespace detail_DictionaryLearningDiff;
    const Words dw = tokenize(delivered);
    const Words fw = tokenize(field);
    const qsizetype n = dw.size();
    const qsizetype m = fw.size();
    if (n == 0 || m == 0 || n > kMaxDeliveredWords || m > kMaxFieldWords)
        return std::nullopt;
    WordIds ids;
    const std::vector<int> D = ids.of(dw);
    const std::vector<int> F = ids.of(fw);
    const Neighbors near = neighbors.value_or(Neighbors{});
    auto fieldRunEquals = [&](qsizetype from, const QStringList& list) {
        for (qsizetype q = 0; q < list.size(); ++q)
            if (fw[from + q].normalized != list[q])
                return false;
        return true;
    };

    std::vector<std::int32_t> S;
    QList<Segment> segments;
    bool anyFound = false, firstFound = false, lastFound = false;
    qsizetype firstC0 = 0, lastC1 = 0;
    qsizetype a = 0;
    while (true) {
        const bool last = n - a <= kLastWindow;
        const qsizetype b = last ? n : a + kWindow;
        const qsizetype r = b - a;
        const qsizetype cols = m + 1;
        S.assign(std::size_t((r + 1) * cols), 0);
        auto at = [&](qsizetype i, qsizetype c) -> std::int32_t& { return S[std::size_t(i * cols + c)]; };
        auto weight = [&](qsizetype i, qsizetype c) { return D[a + i - 1] == F[c - 1] ? 2 : -1; };
        for (qsizetype i = 1; i <= r; ++i) {
            at(i, 0) = std::int32_t(-i);
            const std::int32_t* prev = &S[std::size_t((i - 1) * cols)];
            std::int32_t* row = &S[std::size_t(i * cols)];
            const int d = D[a + i - 1];
            for (qsizetype c = 1; c <= m; ++c) {
                const std::int32_t diag = prev[c - 1] + (d == F[c - 1] ? 2 : -1);
                row[c] = std::max({diag, prev[c] - 1, row[c - 1] - 1});
            }
        }
        qsizetype best = 0;
        for (qsizetype c = 1; c <= m; ++c)
            if (at(r, c) >= at(r, best))
                best = c;
        // Traceback; matches come out from the last to the first.
        std::vector<std::pair<qsizetype, qsizetype>> matches;
        for (qsizetype i = r, c = best; i > 0;) {
            if (c > 0 && at(i, c) == at(i - 1, c - 1) + weight(i, c)) {
                if (D[a + i - 1] == F[c - 1])
                    matches.emplace_back(a + i - 1, c - 1);
                --i;
                --c;
            } else if (at(i, c) == at(i - 1, c) - 1) {
                --i;
            } else {
                --c;
            }
        }
        const qsizetype k = qsizetype(matches.size());
        if (2 * k >= r && k > 0) {
            anyFound = true;
            const auto [dFirst, fFirst] = matches.back();
            const auto [dLast, fLast] = matches.front();
            const qsizetype R = a == 0 ? 0 : dFirst;
            const qsizetype H = last ? n : dLast + 1;
            qsizetype C0 = fFirst, C1 = fLast + 1;
            if (a == 0 && dFirst > 0) {
                const qsizetype L = dFirst + 2;
                qsizetype U = fFirst;
                for (qsizetype steps = 0;; ++steps, --U) {
                    const qsizetype q = near.before.size();
                    if (q > 0 && U >= q && fieldRunEquals(U - q, near.before)) {
                        C0 = U;
                        break;
                    }
                    if (U == 0) {
                        C0 = 0;
                        break;
                    }
                    if (!sameClause(field, fw, U)) {
                        C0 = U;
                        break;
                    }
                    if (steps == L) {
                        C0 = fFirst;
                        break;
                    }
                }
            }
            if (last && dLast < n - 1) {
                const qsizetype L = (n - 1 - dLast) + 2;
                qsizetype P = fLast + 1;
                for (qsizetype steps = 0;; ++steps, ++P) {
                    const qsizetype q = near.after.size();
                    if (q > 0 && P + q <= m && fieldRunEquals(P, near.after)) {
                        C1 = P;
                        break;
                    }
                    if (P == m) {
                        C1 = m;
                        break;
                    }
                    if (!sameClause(field, fw, P)) {
                        C1 = P;
                        break;
                    }
                    if (steps == L) {
                        C1 = fLast + 1;
                        break;
                    }
                }
            }
            bool unchanged = H - R == C1 - C0;
            for (qsizetype x = 0; unchanged && x < H - R; ++x)
                unchanged = D[R + x] == F[C0 + x];
            if (!unchanged) {
                const qsizetype ds = dw[R].location;
                const qsizetype fs = fw[C0].location;
                segments.append(
                    {delivered.mid(ds, dw[H - 1].end() - ds), field.mid(fs, fw[C1 - 1].end() - fs)});
            }
            if (a == 0) {
                firstFound = true;
                firstC0 = C0;
            }
            if (last) {
                lastFound = true;
                lastC1 = C1;
            }
        }
        if (last)
            break;
        a = b - kWindowOverlap;
    }

    if (anyFound) {
        if (!segments.isEmpty())
            return Located{segments, std::nullopt};
        if (!firstFound || !lastFound)
            return Located{};
        Neighbors found;
        for (qsizetype x = firstC0 - 1; x >= 0 && found.before.size() < 3 && sameClause(field, fw, x + 1);
             --x)
            found.before.prepend(fw[x].normalized);
        for (qsizetype x = lastC1; x < m && found.after.size() < 3 && sameClause(field, fw, x); ++x)
            found.after.append(fw[x].normalized);
        return Located{{}, found};
    }
    // Short texts: close enough as a whole.
    if (n <= 3 && m <= n + 1) {
        const QString d = delivered.trimmed();
        const QString f = field.trimmed();
        const qsizetype distance = editDistance(d.toLower(), f.toLower());
        if (2 * distance > std::max(characterCount(d), characterCount(f)))
            return std::nullopt;
        if (D == F)
            return Located{};
        return Located{{Segment{d, f}}, std::nullopt};
    }
    return std::nullopt;
}

QList<DictionaryLearningDiff::Sample> DictionaryLearningDiff::samples(const QString& before,
                                                                      const QString& after) {
    using namespace detail_DictionaryLearningDiff;
    if (before == after || before.size() > kMaxSampleText || after.size() > kMaxSampleText)
        return {};
    const Words aw = tokenize(before);
    const Words bw = tokenize(after);
    const qsizetype g = aw.size();
    const qsizetype h = bw.size();
    if (g == 0 || h == 0 || g > kMaxSampleWords || h > kMaxSampleWords)
        return {};
    WordIds ids;
    const std::vector<int> A = ids.of(aw);
    const std::vector<int> B = ids.of(bw);
    const qsizetype cols = h + 1;
    std::vector<std::uint16_t> T(std::size_t((g + 1) * cols), 0);
    auto t = [&](qsizetype i, qsizetype j) -> std::uint16_t& { return T[std::size_t(i * cols + j)]; };
    for (qsizetype i = g - 1; i >= 0; --i)
        for (qsizetype j = h - 1; j >= 0; --j)
            t(i, j) = A[i] == B[j] ? std::uint16_t(t(i + 1, j + 1) + 1) : std::max(t(i + 1, j), t(i, j + 1));

    QList<Entry> entries;
    qsizetype i = 0, j = 0;
    while (true) {
        while (i < g && j < h && A[i] == B[j]) {
            ++i;
            ++j;
        }
        if (i == g && j == h)
            break;
        const qsizetype i0 = i, j0 = j;
        bool atShared = false;
        while (true) {
            if (i < g && j < h && A[i] == B[j]) {
                atShared = true;
                break;
            }
            if (i < g) {
                if (j < h && t(i + 1, j) < t(i, j + 1))
                    ++j;
                else
                    ++i;
            } else {
                j = h;
                break;
            }
        }
        const qsizetype fromWords = i - i0, toWords = j - j0;
        if (fromWords < 1 || fromWords > kMaxChangeWords || toWords < 1 || toWords > kMaxChangeWords)
            continue;
        const QString from = DictionaryLearning::commaNormalized(span(before, aw, i0, i - 1));
        const QString to = DictionaryLearning::commaNormalized(span(after, bw, j0, j - 1));
        if (dictionaryTextsEqual(from, to) || characterCount(from) > kMaxCandidateCharacters ||
            characterCount(to) > kMaxCandidateCharacters)
            continue;
        Entry entry;
        DictionaryLearningCandidate main{newCandidateID(), from, to, std::nullopt,
                                         beginsSentence(before, aw, i0) || beginsSentence(after, bw, j0)};
        entry.candidates.append(main);
        auto alternative = [&](qsizetype af, qsizetype al, qsizetype bf, qsizetype bl) {
            const QString f = span(before, aw, af, al);
            const QString tt = span(after, bw, bf, bl);
            if (characterCount(f) > kMaxCandidateCharacters || characterCount(tt) > kMaxCandidateCharacters)
                return;
            entry.candidates.append({newCandidateID(), f, tt, main.id, false});
        };
        if (i0 > 0 && j0 > 0 && A[i0 - 1] == B[j0 - 1] && i - (i0 - 1) <= kMaxChangeWords &&
            j - (j0 - 1) <= kMaxChangeWords && isSpaceJoined(before, aw, i0 - 1, i) &&
            isSpaceJoined(after, bw, j0 - 1, j))
            alternative(i0 - 1, i - 1, j0 - 1, j - 1);
        if (atShared && (i + 1) - i0 <= kMaxChangeWords && (j + 1) - j0 <= kMaxChangeWords &&
            isSpaceJoined(before, aw, i0, i + 1) && isSpaceJoined(after, bw, j0, j + 1))
            alternative(i0, i, j0, j);
        std::tie(entry.beforeStart, entry.beforeEnd) = contextRange(before, aw, i0, i);
        std::tie(entry.afterStart, entry.afterEnd) = contextRange(after, bw, j0, j);
        entries.append(entry);
    }

    QList<Sample> out;
    Entry group;
    bool open = false;
    auto close = [&] {
        if (open && !group.candidates.isEmpty())
            out.append({before.mid(group.beforeStart, group.beforeEnd - group.beforeStart),
                        after.mid(group.afterStart, group.afterEnd - group.afterStart), group.candidates});
        group = Entry{};
        open = false;
    };
    for (const Entry& e : entries) {
        if (open) {
            const qsizetype count = group.candidates.size() + e.candidates.size();
            const qsizetype beforeLength =
                std::max(group.beforeEnd, e.beforeEnd) - std::min(group.beforeStart, e.beforeStart);
            const qsizetype afterLength =
                std::max(group.afterEnd, e.afterEnd) - std::min(group.afterStart, e.afterStart);
            if (count > kMaxSampleCandidates || beforeLength > kMaxContext || afterLength > kMaxContext)
                close();
        }
        if (e.beforeEnd - e.beforeStart > kMaxContext || e.afterEnd - e.afterStart > kMaxContext)
            continue;
        if (!open) {
            group = e;
            open = true;
        } else {
            group.beforeStart = std::min(group.beforeStart, e.beforeStart);
            group.beforeEnd = std::max(group.beforeEnd, e.beforeEnd);
            group.afterStart = std::min(group.afterStart, e.afterStart);
            group.afterEnd = std::max(group.afterEnd, e.afterEnd);
            group.candidates.append(e.candidates);
        }
    }
    close();
    return out;
}

} // namespace zv
