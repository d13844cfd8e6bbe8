#include "text/Characters.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace zv::chars {

namespace detail_Characters {

// A character after which, and before which, a grapheme break is certain: an ASCII character or a
// cased letter of the basic plane. None of them extends, joins or prepends, so two of them in a
// row (CR LF aside) always stand in two clusters, whatever comes before or after.
bool plain(QChar c) {
    if (c.unicode() < 0x80)
        return true;
    if (c.isSurrogate())
        return false;
    const auto category = c.category();
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Lowercase ||
           category == QChar::Letter_Titlecase;
}

bool certainBreak(QStringView text, qsizetype q) {
    if (q <= 0 || q >= text.size())
        return true;
    const QChar before = text[q - 1];
    const QChar after = text[q];
    if (before == u'\r' && after == u'\n')
        return false;
    return plain(before) && plain(after);
}

// Segments [start, end) of `text`; both ends must be certain breaks.
void segment(QStringView text, qsizetype start, qsizetype end, std::vector<QStringView>& out) {
    const QStringView chunk = text.sliced(start, end - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, chunk.data(), chunk.size());
    qsizetype from = 0;
    while (from < chunk.size()) {
        qsizetype to = finder.toNextBoundary();
        if (to <= from) // defensive: never loop on a finder that does not advance
            to = chunk.size();
        out.push_back(chunk.sliced(from, to - from));
        from = to;
    }
}

constexpr qsizetype kChunk = 32;

} // namespace detail_Characters

char32_t firstScalar(QStringView character) {
    if (character.isEmpty())
        return 0;
    const QChar c = character[0];
    if (c.isHighSurrogate() && character.size() > 1 && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, character[1]);
    return c.unicode();
}

bool isLetterMarkOrNumber(char32_t scalar) {
    switch (QChar::category(scalar)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(scalar);
    }
}

bool isLetter(QStringView character) {
    return !character.isEmpty() && u_hasBinaryProperty(UChar32(firstScalar(character)), UCHAR_ALPHABETIC);
}

bool isNumber(QStringView character) {
    return !character.isEmpty() &&
           u_getIntPropertyValue(UChar32(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhitespace(QStringView character) {
    return !character.isEmpty() && u_hasBinaryProperty(UChar32(firstScalar(character)), UCHAR_WHITE_SPACE);
}

bool isLineBreak(QStringView character) {
    const char32_t c = firstScalar(character);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isPunctuation(QStringView character) {
    return !character.isEmpty() && (U_GET_GC_MASK(UChar32(firstScalar(character))) & U_GC_P_MASK) != 0;
}

bool isSymbol(QStringView character) {
    return !character.isEmpty() && (U_GET_GC_MASK(UChar32(firstScalar(character))) & U_GC_S_MASK) != 0;
}

bool isUppercase(QStringView character) {
    if (character.isEmpty())
        return false;
    const char32_t c = firstScalar(character);
    if (character.size() == (c > 0xFFFF ? 2 : 1))
        return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE);
    const QString text = character.toString();
    return text.toUpper() == text && text.toLower() != text;
}

bool isLowercase(QStringView character) {
    if (character.isEmpty())
        return false;
    const char32_t c = firstScalar(character);
    if (character.size() == (c > 0xFFFF ? 2 : 1))
        return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE);
    const QString text = character.toString();
    return text.toLower() == text && text.toUpper() != text;
}

QStringView first(QStringView text) {
    return Walk(text).next();
}

QStringView last(QStringView text) {
    return Walk(text, Walk::Direction::Backward).next();
}

std::vector<QStringView> all(QStringView text) {
    std::vector<QStringView> out;
    out.reserve(std::size_t(text.size()));
    if (!text.isEmpty())
        detail_Characters::segment(text, 0, text.size(), out);
    return out;
}

qsizetype count(QStringView text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype n = 0;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype to = finder.toNextBoundary();
        if (to <= from)
            break;
        ++n;
        from = to;
    }
    return n;
}

QStringView prefix(QStringView text, qsizetype limit) {
    Walk walk(text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < limit; ++n) {
        const QStringView character = walk.next();
        if (character.isEmpty())
            break;
        end = (character.data() - text.data()) + character.size();
    }
    return text.first(end);
}

QStringView suffix(QStringView text, qsizetype limit) {
    Walk walk(text, Walk::Direction::Backward);
    qsizetype start = text.size();
    for (qsizetype n = 0; n < limit; ++n) {
        const QStringView character = walk.next();
        if (character.isEmpty())
            break;
        start = character.data() - text.data();
    }
    return text.sliced(start);
}

Walk::Walk(QStringView text, Direction direction)
    : text_(text), direction_(direction), edge_(direction == Direction::Forward ? 0 : text.size()) {}

QStringView Walk::next() {
    if (index_ >= pending_.size())
        fill();
    if (index_ >= pending_.size())
        return {};
    return pending_[index_++];
}

void Walk::fill() {
    using namespace detail_Characters;
    pending_.clear();
    index_ = 0;
    if (direction_ == Direction::Forward) {
        if (edge_ >= text_.size())
            return;
        qsizetype end = std::min(text_.size(), edge_ + kChunk);
        while (!certainBreak(text_, end))
            ++end;
        segment(text_, edge_, end, pending_);
        edge_ = end;
    } else {
        if (edge_ <= 0)
            return;
        qsizetype start = std::max<qsizetype>(0, edge_ - kChunk);
        while (!certainBreak(text_, start))
            --start;
        segment(text_, start, edge_, pending_);
        std::reverse(pending_.begin(), pending_.end());
        edge_ = start;
    }
}

} // namespace zv::chars
