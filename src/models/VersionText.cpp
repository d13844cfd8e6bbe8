#include "models/VersionText.h"

#include <QList>

#include <charconv>
#include <string>

namespace zv {

namespace detail_VersionText {

std::optional<qint64> readPiece(QStringView piece) {
    qsizetype start = 0;
    if (piece.front() == u'+' || piece.front() == u'-')
        start = 1;
    if (start == piece.size())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(piece.size());
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (i >= start && (c < u'0' || c > u'9'))
            return std::nullopt;
        if (!(i == 0 && c == u'+'))
            ascii.push_back(static_cast<char>(c));
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::optional<QList<qint64>> readVersion(QStringView text) {
    QList<qint64> numbers;
    for (const auto piece : text.split(u'.', Qt::SkipEmptyParts)) {
        const auto number = readPiece(piece);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    if (numbers.isEmpty())
        return std::nullopt;
    return numbers;
}

} // namespace detail_VersionText

std::optional<int> compareVersionTexts(QStringView first, QStringView second) {
    const auto a = detail_VersionText::readVersion(first);
    const auto b = detail_VersionText::readVersion(second);
    if (!a || !b)
        return std::nullopt;
    const qsizetype count = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = i < a->size() ? a->at(i) : 0;
        const qint64 y = i < b->size() ? b->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace zv
