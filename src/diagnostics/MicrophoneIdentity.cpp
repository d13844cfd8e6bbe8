#include "diagnostics/MicrophoneIdentity.h"

#include <QRegularExpression>

#include <vector>

namespace zv {

namespace detail_MicrophoneIdentity {

const QRegularExpression& macAddressPattern() {
    static const QRegularExpression re(
        QStringLiteral("(?:^|[^0-9A-Fa-f])[0-9A-Fa-f]{2}(?:[:-][0-9A-Fa-f]{2}){5}(?:$|[^0-9A-Fa-f])"));
    return re;
}
const QRegularExpression& uuidPattern() {
    static const QRegularExpression re(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    return re;
}
const QRegularExpression& idPairSuffixPattern() {
    static const QRegularExpression re(QStringLiteral(":[0-9A-Fa-f]{1,4}:[0-9A-Fa-f]{1,4}$"));
    return re;
}
const QRegularExpression& parenthesizedTokenPattern() {
    static const QRegularExpression re(QStringLiteral("\\(\\s*([0-9A-Za-z\\-_]{5,})\\s*\\)"));
    return re;
}
const QRegularExpression& serialMarkerPattern() {
    static const QRegularExpression re(
        QStringLiteral("(?i)(?:^|[^A-Za-z0-9])((?:(?:sn|s/n|ser|serial)[\\s_:\\-]+|(?:sn|s/n))"
                       "([A-Za-z0-9\\-]{4,}))(?=$|[^A-Za-z0-9])"));
    return re;
}
const QRegularExpression& alphanumericTokenPattern() {
    static const QRegularExpression re(QStringLiteral("[0-9A-Za-z]+"));
    return re;
}

bool identifiesOneDevice(const QString& s) {
    return macAddressPattern().match(s).hasMatch() || uuidPattern().match(s).hasMatch();
}

bool isSeparator(QChar c) {
    return c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('-');
}

QString trimSeparators(const QString& s) {
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && isSeparator(s.at(start)))
        ++start;
    while (end > start && isSeparator(s.at(end - 1)))
        --end;
    return s.mid(start, end - start);
}

// Replaces the ranges chosen by `pick` for every match, last match first so that earlier
// ranges stay valid.
template <class Pick> QString replaceMatches(const QString& text, const QRegularExpression& re, Pick pick) {
    std::vector<QRegularExpressionMatch> matches;
    for (auto it = re.globalMatch(text); it.hasNext();)
        matches.push_back(it.next());
    QString out = text;
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        if (const auto range = pick(*m))
            out.replace(range->first, range->second, QLatin1Char(' '));
    }
    return out;
}

} // namespace detail_MicrophoneIdentity

bool looksLikeHexSerial(const QString& token) {
    if (token.size() < 8)
        return false;
    bool digit = false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool isDigit = u >= '0' && u <= '9';
        if (!isDigit && !(u >= 'a' && u <= 'f') && !(u >= 'A' && u <= 'F'))
            return false;
        digit = digit || isDigit;
    }
    return digit || token.size() >= 12;
}

bool isLongDigitRun(const QString& token) {
    if (token.size() < 7)
        return false;
    for (const QChar c : token) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

bool isValidIdentitySlug(const QString& text, int maxLength) {
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || detail_MicrophoneIdentity::isSeparator(c)))
            return false;
    }
    return true;
}

QString scrubbingSerials(const QString& text) {
    using namespace detail_MicrophoneIdentity;
    using Range = std::optional<std::pair<qsizetype, qsizetype>>;
    QString s =
        replaceMatches(text, parenthesizedTokenPattern(), [](const QRegularExpressionMatch& m) -> Range {
            QString letters = m.captured(1);
            letters.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
            qsizetype digits = 0;
            for (const QChar c : letters)
                digits += c.isDigit() ? 1 : 0;
            if (digits >= 6 || looksLikeHexSerial(letters))
                return std::pair{m.capturedStart(0), m.capturedLength(0)};
            return std::nullopt;
        });
    s = replaceMatches(s, serialMarkerPattern(), [](const QRegularExpressionMatch& m) -> Range {
        for (const QChar c : m.capturedView(2)) {
            if (c.isDigit())
                return std::pair{m.capturedStart(1), m.capturedLength(1)};
        }
        return std::nullopt;
    });
    return replaceMatches(s, alphanumericTokenPattern(), [](const QRegularExpressionMatch& m) -> Range {
        const QString token = m.captured(0);
        if (isLongDigitRun(token) || looksLikeHexSerial(token))
            return std::pair{m.capturedStart(0), m.capturedLength(0)};
        return std::nullopt;
    });
}

QString identitySlug(const QString& text) {
    QString s = text;
    s.replace(QChar(0x00F8), QLatin1Char('o')).replace(QChar(0x00D8), QLatin1Char('o'));
    s.replace(QChar(0x00E6), QLatin1String("ae")).replace(QChar(0x00C6), QLatin1String("ae"));
    s.replace(QChar(0x0153), QLatin1String("oe")).replace(QChar(0x0152), QLatin1String("oe"));
    s.replace(QChar(0x00DF), QLatin1String("ss"));
    // Case and diacritic folding: decompose, drop the combining marks, fold, lower-case.
    const QString decomposed = s.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Mark_SpacingCombining)
            continue;
        folded += QString::fromUcs4(&c, 1);
    }
    folded = folded.toCaseFolded().toLower();

    QString out;
    for (const char32_t c : folded.toUcs4()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += QChar(char16_t(c));
        } else if (c == ':' || c == '-' || c == '.') {
            if (out.endsWith(QLatin1Char('_')))
                out.chop(1);
            if (!out.endsWith(QChar(char16_t(c))))
                out += QChar(char16_t(c));
        } else if (!out.isEmpty() && !detail_MicrophoneIdentity::isSeparator(out.back())) {
            out += QLatin1Char('_');
        }
    }
    return detail_MicrophoneIdentity::trimSeparators(out);
}

std::optional<QString> hardwareIdentityKey(const std::optional<QString>& raw, int maxLength,
                                           bool keepsIdPair) {
    using namespace detail_MicrophoneIdentity;
    if (maxLength <= 0 || !raw)
        return std::nullopt;
    const QString s = raw->trimmed();
    if (s.isEmpty() || identifiesOneDevice(s) ||
        s.toLower().startsWith(QLatin1String("cadefaultdeviceaggregate")))
        return std::nullopt;

    QString suffix;
    QString base = s;
    if (keepsIdPair) {
        const QRegularExpressionMatch m = idPairSuffixPattern().match(s);
        if (m.hasMatch()) {
            suffix = m.captured(0).toLower();
            base = s.left(m.capturedStart(0));
        }
    }
    const QString slug = identitySlug(scrubbingSerials(base));
    if (!slug.isEmpty() && identifiesOneDevice(slug))
        return std::nullopt;

    QString candidate;
    if (!suffix.isEmpty()) {
        const QString bare = suffix.mid(1).left(maxLength);
        if (slug.isEmpty()) {
            candidate = bare;
        } else if (slug.size() + suffix.size() <= maxLength) {
            candidate = slug + suffix;
        } else {
            const qsizetype room = maxLength - suffix.size();
            const QString head = room >= 1 ? trimSeparators(slug.left(room)) : QString();
            candidate = head.isEmpty() ? bare : head + suffix;
        }
    } else {
        candidate = trimSeparators(slug.left(maxLength));
    }
    if (identifiesOneDevice(candidate) || !isValidIdentitySlug(candidate, maxLength))
        return std::nullopt;
    return candidate;
}

} // namespace zv
