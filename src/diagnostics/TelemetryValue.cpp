#include "diagnostics/TelemetryValue.h"

#include "diagnostics/Log.h"

#include <QTextBoundaryFinder>

namespace zv {

namespace detail_TelemetryValue {

bool isSlugChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '.' || u == ':' || u == '-';
}

} // namespace detail_TelemetryValue

qsizetype characterCount(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

TelemetryValue TelemetryValue::boolean(bool value) {
    return value ? TelemetryValue{QStringLiteral("b1"), QStringLiteral("true")}
                 : TelemetryValue{QStringLiteral("b0"), QStringLiteral("false")};
}

TelemetryValue TelemetryValue::integer(std::int64_t value) {
    const QString digits = QString::number(value);
    return {QLatin1Char('i') + digits, digits};
}

TelemetryValue TelemetryValue::slug(const QString& text) {
    // Every allowed character is a single ASCII unit, so the unit count is the character count.
    bool valid = !text.isEmpty() && text.size() <= 40;
    for (qsizetype i = 0; valid && i < text.size(); ++i)
        valid = detail_TelemetryValue::isSlugChar(text.at(i));
    if (valid)
        return {QLatin1Char('s') + text, text};
    qCWarning(lcTelemetry).noquote() << QStringLiteral(
                                            "TelemetryValue.slug verworfen (kein Inhalt im Payload) – len=%1")
                                            .arg(characterCount(text));
    return {QStringLiteral("s_invalid"), QStringLiteral("_invalid")};
}

TelemetryValue TelemetryValue::version(const QString& text) {
    bool valid = !text.isEmpty();
    qsizetype characters = 0;
    if (valid) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        qsizetype end;
        while (valid && (end = finder.toNextBoundary()) != -1) {
            const QList<uint> scalars = text.mid(start, end - start).toUcs4();
            valid =
                scalars.size() == 1 && (scalars.front() == '.' || QChar::isNumber(char32_t(scalars.front())));
            start = end;
            ++characters;
        }
        valid = valid && characters <= 20;
    }
    if (valid)
        return {QLatin1Char('v') + text, text};
    return {QStringLiteral("v_invalid"), QStringLiteral("_invalid")};
}

} // namespace zv
