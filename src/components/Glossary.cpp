#include "components/Glossary.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zv::glossary {

const QStringList& alphabet() {
    static const QStringList letters = [] {
        QStringList list;
        for (char c = 'A'; c <= 'Z'; ++c)
            list << QString(QLatin1Char(c));
        return list;
    }();
    return letters;
}

QString indexLetter(const QString& text) {
    static const QString hash = QStringLiteral("#");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return hash;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    const QString first = trimmed.left(end < 0 ? trimmed.size() : end);
    // Without accents (marks of the canonical decomposition) and case.
    QString folded;
    for (const QChar c : first.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing &&
            c.category() != QChar::Mark_SpacingCombining)
            folded += c;
    const QString upper = folded.toUpper();
    if (upper.size() == 1 && upper.at(0) >= u'A' && upper.at(0) <= u'Z')
        return upper;
    return hash;
}

std::vector<Group> groups(const QStringList& keys, const QCollator& collator) {
    std::vector<int> order(size_t(keys.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(keys.at(a), keys.at(b)) < 0; });
    // Buckets 0 … 25 for the letters, 26 for "#".
    std::vector<std::vector<int>> buckets(27);
    for (const int index : order) {
        const QString letter = indexLetter(keys.at(index));
        const int bucket = letter == u'#' ? 26 : letter.at(0).unicode() - u'A';
        buckets[size_t(bucket)].push_back(index);
    }
    std::vector<Group> result;
    for (int b = 0; b < 27; ++b)
        if (!buckets[size_t(b)].empty())
            result.push_back(
                {b == 26 ? QStringLiteral("#") : alphabet().at(b), std::move(buckets[size_t(b)])});
    return result;
}

int balancedSplit(const std::vector<double>& weights) {
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double left = 0;
    int best = 0;
    double bestTaller = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= int(weights.size()); ++k) {
        if (k > 0)
            left += weights[size_t(k - 1)];
        const double taller = std::max(left, total - left);
        if (taller <= bestTaller) {
            bestTaller = taller;
            best = k;
        }
    }
    return best;
}

double minimumHeight(bool hasHash) {
    const int n = hasHash ? 27 : 26;
    return n * 14 + std::max(n - 1, 0) + 12 + 4;
}

std::optional<Pin> pinAfter(const std::optional<Pin>& pin, const RailState& state) {
    if (!pin)
        return std::nullopt;
    if (!state.letters.contains(pin->letter))
        return std::nullopt;
    if (!state.top)
        return pin;
    if (!pin->landedTop)
        return Pin{pin->letter, state.top};
    if (std::abs(*state.top - *pin->landedTop) <= kPinRelease)
        return pin;
    return std::nullopt;
}

std::optional<QString> currentLetter(const RailState& state, const std::optional<Pin>& pin,
                                     double viewportTop) {
    if (pin && state.letters.contains(pin->letter))
        return pin->letter;
    for (const QString& letter : state.letters) {
        const auto span = state.groups.constFind(letter);
        if (span != state.groups.constEnd() && span->maxY > viewportTop + kCurrentLine)
            return letter;
    }
    if (state.letters.isEmpty())
        return std::nullopt;
    return state.letters.last();
}

QStringList railLetters(const RailState& state) {
    QStringList letters = alphabet();
    if (state.letters.contains(QStringLiteral("#")))
        letters << QStringLiteral("#");
    return letters;
}

} // namespace zv::glossary
