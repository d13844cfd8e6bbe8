#include "text/TriggerMatcher.h"

#include "text/Characters.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <unicode/uchar.h>

namespace zv::TriggerMatcher {

namespace detail_TriggerMatcher {

struct Candidate {
    TriggerMatch::Kind kind;
    QString phrase;
    qsizetype length; // in characters
};

// Each wake word with the other spellings the recogniser may write for it.
const QList<std::pair<QString, QStringList>>& wakeWordVariants() {
    static const QList<std::pair<QString, QStringList>> table{
        {QStringLiteral("hey"), {QStringLiteral("эй"), QStringLiteral("хей"), QStringLiteral("хэй")}},
        {QStringLiteral("voice"), {QStringLiteral("войс")}},
        {QStringLiteral("zelvan"), {QStringLiteral("зелван")}},
    };
    return table;
}

const QStringList* variantsOf(const QString& word) {
    for (const auto& [wake, variants] : wakeWordVariants())
        if (wake == word)
            return &variants;
    return nullptr;
}

bool isEdgeCharacter(QStringView c) {
    static constexpr char16_t kEdge[] = {u',',      u'.',      u';',      u':',      u'!',      u'?',
                                         u'\u2026', u'\u2014', u'\u2013', u'"',      u'\u201E', u'\u201C',
                                         u'\u201D', u'\u201A', u'\u2018', u'\u2019', u'\'',     u'\u00AB',
                                         u'\u00BB', u'\u2039', u'\u203A'};
    static_assert(std::size(kEdge) == 21);
    return c.size() == 1 && std::find(std::begin(kEdge), std::end(kEdge), c[0].unicode()) != std::end(kEdge);
}

bool isWhiteSpaceScalar(char32_t c) {
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

// Trims white space and line breaks at both ends, scalar by scalar.
QStringView trimmed(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        const char32_t c = chars::firstScalar(text.sliced(start));
        if (!isWhiteSpaceScalar(c))
            break;
        start += c > 0xFFFF ? 2 : 1;
    }
    while (end > start) {
        qsizetype from = end - 1;
        if (text[from].isLowSurrogate() && from > start && text[from - 1].isHighSurrogate())
            --from;
        if (!isWhiteSpaceScalar(chars::firstScalar(text.sliced(from, end - from))))
            break;
        end = from;
    }
    return text.sliced(start, end - start);
}

QString normalised(const QString& phrase) {
    return trimmed(phrase).toString().toLower().normalized(QString::NormalizationForm_C);
}

QStringList words(const QString& phrase) {
    QStringList out;
    qsizetype start = -1;
    chars::Walk walk(phrase);
    for (QStringView c = walk.next(); !c.isEmpty(); c = walk.next()) {
        const qsizetype at = c.data() - phrase.constData();
        if (chars::isWhitespace(c)) {
            if (start >= 0)
                out << phrase.sliced(start, at - start);
            start = -1;
        } else if (start < 0) {
            start = at;
        }
    }
    if (start >= 0)
        out << phrase.sliced(start);
    return out;
}

bool skippable(QStringView c) {
    return chars::isWhitespace(c) || chars::isPunctuation(c) || chars::isSymbol(c);
}

std::optional<TriggerMatch> tryPrefix(const Candidate& candidate, const QString& text) {
    chars::Walk walk(text);
    QStringView c = walk.next();
    while (!c.isEmpty() && skippable(c))
        c = walk.next();
    const QString u = c.isEmpty() ? QString() : text.sliced(c.data() - text.constData());
    const auto range = phraseRange(candidate.phrase, u, Position::prefix);
    if (!range)
        return std::nullopt;
    const qsizetype end = range->first + range->second;
    const QStringView rest = QStringView(u).sliced(end);
    if (const QStringView after = chars::first(rest); chars::isLetter(after) || chars::isNumber(after))
        return std::nullopt;
    return TriggerMatch{candidate.kind, candidate.phrase, capitalizeFirst(trimLeadingEdge(rest))};
}

std::optional<TriggerMatch> trySuffix(const Candidate& candidate, const QString& text) {
    chars::Walk walk(text, chars::Walk::Direction::Backward);
    QStringView c = walk.next();
    while (!c.isEmpty() && skippable(c))
        c = walk.next();
    const QString u = c.isEmpty() ? QString() : text.first(c.data() + c.size() - text.constData());
    const auto range = phraseRange(candidate.phrase, u, Position::suffix);
    if (!range)
        return std::nullopt;
    const QStringView rest = QStringView(u).first(range->first);
    if (const QStringView before = chars::last(rest); chars::isLetter(before) || chars::isNumber(before))
        return std::nullopt;
    return TriggerMatch{candidate.kind, candidate.phrase, capitalizeFirst(trimTrailingEdge(rest))};
}

// The expression of a pattern, compiled once per thread: every dictation's end asks the same
// phrases again, and compiling them costs more than matching.
QRegularExpression compiled(const QString& pattern) {
    constexpr qsizetype kMostKept = 256;
    thread_local QHash<QString, QRegularExpression> kept;
    if (const auto it = kept.constFind(pattern); it != kept.constEnd())
        return *it;
    if (kept.size() >= kMostKept)
        kept.clear();
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::UseUnicodePropertiesOption |
                                       QRegularExpression::DontCaptureOption);
    // Compiled here, where it is kept, not at its first match.
    re.optimize();
    return *kept.insert(pattern, std::move(re));
}

} // namespace detail_TriggerMatcher

std::optional<TriggerMatch> match(const QString& text, const QStringList& quick, const QStringList& dialog,
                                  const QList<Position>& positions) {
    using namespace detail_TriggerMatcher;
    std::vector<Candidate> candidates;
    auto add = [&](TriggerMatch::Kind kind, const QStringList& phrases) {
        for (const QString& raw : phrases) {
            const QString phrase = normalised(raw);
            if (phrase.isEmpty())
                continue;
            candidates.push_back({kind, phrase, chars::count(phrase)});
            for (const QString& variant : variants(phrase)) {
                const QString form = normalised(variant);
                candidates.push_back({kind, form, chars::count(form)});
            }
        }
    };
    add(TriggerMatch::Kind::quick, quick);
    add(TriggerMatch::Kind::dialog, dialog);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.length > b.length; });
    const QString composed = text.normalized(QString::NormalizationForm_C);
    for (const Position position : positions)
        for (const Candidate& candidate : candidates)
            if (auto found = position == Position::prefix ? tryPrefix(candidate, composed)
                                                          : trySuffix(candidate, composed))
                return found;
    return std::nullopt;
}

QStringList variants(const QString& phrase) {
    using namespace detail_TriggerMatcher;
    const QStringList split = words(phrase);
    const bool anyWakeWord =
        std::any_of(split.begin(), split.end(), [](const QString& w) { return variantsOf(w) != nullptr; });
    if (!anyWakeWord || split.size() >= 5)
        return {};
    QList<QStringList> combinations{QStringList{}};
    for (const QString& word : split) {
        QStringList options{word};
        if (const QStringList* more = variantsOf(word))
            options += *more;
        QList<QStringList> extended;
        for (const QStringList& combination : combinations)
            for (const QString& option : options)
                extended.append(combination + QStringList{option});
        if (extended.size() > 32)
            return {};
        combinations = std::move(extended);
    }
    QStringList out;
    for (const QStringList& combination : combinations)
        if (QString joined = combination.join(QLatin1Char(' ')); joined != phrase)
            out << joined;
    return out;
}

std::optional<std::pair<qsizetype, qsizetype>> phraseRange(const QString& phrase, const QString& text,
                                                           Position position) {
    QStringList escaped;
    for (const QString& word : detail_TriggerMatcher::words(phrase))
        escaped << QRegularExpression::escape(word);
    if (escaped.isEmpty())
        return std::nullopt;
    // White space as the recogniser's pattern language defines it: tab, line feed, form feed,
    // carriage return and every separator.
    const QString joined = escaped.join(QStringLiteral(R"([\t\n\f\r\p{Z}\p{P}]+)"));
    const QString pattern = position == Position::prefix
                                ? QStringLiteral("^(?:") + joined + QLatin1Char(')')
                                : QStringLiteral("(?:") + joined + QStringLiteral(")$");
    const QRegularExpression re = detail_TriggerMatcher::compiled(pattern);
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair{m.capturedStart(), m.capturedLength()};
}

QString trimLeadingEdge(QStringView text) {
    chars::Walk walk(text);
    for (QStringView c = walk.next(); !c.isEmpty(); c = walk.next())
        if (!chars::isWhitespace(c) && !detail_TriggerMatcher::isEdgeCharacter(c))
            return text.sliced(c.data() - text.data()).toString();
    return {};
}

QString trimTrailingEdge(QStringView text) {
    chars::Walk walk(text, chars::Walk::Direction::Backward);
    for (QStringView c = walk.next(); !c.isEmpty(); c = walk.next())
        if (!chars::isWhitespace(c) && !detail_TriggerMatcher::isEdgeCharacter(c))
            return text.first(c.data() + c.size() - text.data()).toString();
    return {};
}

QString capitalizeFirst(QStringView text) {
    const QStringView t = detail_TriggerMatcher::trimmed(text);
    if (t.isEmpty())
        return {};
    const QStringView first = chars::first(t);
    return first.toString().toUpper() + t.sliced(first.size()).toString();
}

} // namespace zv::TriggerMatcher
