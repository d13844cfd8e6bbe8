#include "text/DictationMarkers.h"

#include <QHash>
#include <QRegularExpression>

namespace zv {

namespace detail_DictationMarkers {

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> names{
        {QStringLiteral("DOT"), QStringLiteral(".")},      {QStringLiteral("COMMA"), QStringLiteral(",")},
        {QStringLiteral("QMARK"), QStringLiteral("?")},    {QStringLiteral("EXCL"), QStringLiteral("!")},
        {QStringLiteral("COLON"), QStringLiteral(":")},    {QStringLiteral("SEMI"), QStringLiteral(";")},
        {QStringLiteral("ELL"), QString(QChar(0x2026))},   {QStringLiteral("NDASH"), QString(QChar(0x2013))},
        {QStringLiteral("MDASH"), QString(QChar(0x2014))}, {QStringLiteral("HYPH"), QStringLiteral("-")},
        {QStringLiteral("QLO"), QString(QChar(0x201E))},   {QStringLiteral("QHI"), QString(QChar(0x201C))},
        {QStringLiteral("QHC"), QString(QChar(0x201D))},   {QStringLiteral("QDQ"), QStringLiteral("\"")},
        {QStringLiteral("SQLO"), QString(QChar(0x201A))},  {QStringLiteral("SQHI"), QString(QChar(0x2018))},
        {QStringLiteral("SQC"), QString(QChar(0x2019))},
    };
    return names;
}

const QRegularExpression& pattern() {
    static const QRegularExpression expression(QStringLiteral(R"(\[\[ZV-ZODI-([A-Za-z]+)-(\d{4})\]\])"),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

bool mayContainMarker(const QString& text) {
    return text.contains(QLatin1String("[[ZV-ZODI-"), Qt::CaseInsensitive);
}

template <class Replacement> QString substitute(const QString& text, Replacement replacement) {
    if (!mayContainMarker(text) || !pattern().isValid())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    auto it = pattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement(match.captured(1).toUpper());
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace detail_DictationMarkers

QString DictationMarkers::replace(const QString& text) {
    return detail_DictationMarkers::substitute(
        text, [](const QString& name) { return detail_DictationMarkers::table().value(name); });
}

QString DictationMarkers::remove(const QString& text) {
    return detail_DictationMarkers::substitute(text, [](const QString&) { return QString(); });
}

} // namespace zv
