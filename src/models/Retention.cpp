#include "models/Retention.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace zv {

QString toRaw(HistoryRetention r) {
    switch (r) {
    case HistoryRetention::unlimited:
        return QStringLiteral("unlimited");
    case HistoryRetention::oneDay:
        return QStringLiteral("oneDay");
    case HistoryRetention::sevenDays:
        return QStringLiteral("sevenDays");
    case HistoryRetention::thirtyDays:
        return QStringLiteral("thirtyDays");
    case HistoryRetention::immediate:
        return QStringLiteral("immediate");
    }
    return {};
}

QString title(HistoryRetention r) {
    switch (r) {
    case HistoryRetention::unlimited:
        return QCoreApplication::translate("HistoryRetention", "Unbegrenzt lokal behalten");
    case HistoryRetention::oneDay:
        return QCoreApplication::translate("HistoryRetention", "1 Tag lokal behalten");
    case HistoryRetention::sevenDays:
        return QCoreApplication::translate("HistoryRetention", "7 Tage lokal behalten");
    case HistoryRetention::thirtyDays:
        return QCoreApplication::translate("HistoryRetention", "30 Tage lokal behalten");
    case HistoryRetention::immediate:
        return QCoreApplication::translate("HistoryRetention", "Nicht lokal speichern");
    }
    return {};
}

std::optional<std::chrono::seconds> retentionPeriod(HistoryRetention r) {
    using std::chrono::seconds;
    switch (r) {
    case HistoryRetention::unlimited:
        return std::nullopt;
    case HistoryRetention::oneDay:
        return seconds(86'400);
    case HistoryRetention::sevenDays:
        return seconds(604'800);
    case HistoryRetention::thirtyDays:
        return seconds(2'592'000);
    case HistoryRetention::immediate:
        return seconds(0);
    }
    return std::nullopt;
}

std::optional<HistoryRetention> historyRetentionFromStoredValue(QStringView text) {
    if (auto r = fromRaw<HistoryRetention>(text))
        return r;
    if (text == u"off")
        return HistoryRetention::unlimited;
    if (text == u"oneHour")
        return HistoryRetention::oneDay;
    if (text == u"threeDays")
        return HistoryRetention::sevenDays;
    return std::nullopt;
}

QJsonValue encodeRetentionChoice(const ModuleRetentionChoice& choice) {
    if (const auto* e = std::get_if<RetentionExplicit>(&choice))
        return QJsonObject{
            {QStringLiteral("explicit"), QJsonObject{{QStringLiteral("_0"), toRaw(e->period)}}}};
    return QJsonObject{{QStringLiteral("followsGeneral"), QJsonObject{}}};
}

std::expected<ModuleRetentionChoice, RetentionDecodeError> decodeRetentionChoice(const QJsonValue& value) {
    if (!value.isObject())
        return std::unexpected(RetentionDecodeError{QStringLiteral("Expected to decode a dictionary.")});
    const QJsonObject o = value.toObject();
    const bool follows = o.contains(u"followsGeneral");
    const bool isExplicit = o.contains(u"explicit");
    if (int(follows) + int(isExplicit) != 1)
        return std::unexpected(
            RetentionDecodeError{QStringLiteral("Invalid number of keys found, expected one.")});
    if (follows) {
        if (!o.value(u"followsGeneral").isObject())
            return std::unexpected(RetentionDecodeError{QStringLiteral("Expected to decode a dictionary.")});
        return RetentionFollowsGeneral{};
    }
    const QJsonValue payload = o.value(u"explicit");
    if (!payload.isObject())
        return std::unexpected(RetentionDecodeError{QStringLiteral("Expected to decode a dictionary.")});
    const QJsonValue raw = payload.toObject().value(u"_0");
    if (!raw.isString())
        return std::unexpected(RetentionDecodeError{QStringLiteral("No value associated with key _0.")});
    const auto period = fromRaw<HistoryRetention>(raw.toString());
    if (!period)
        return std::unexpected(
            RetentionDecodeError{QStringLiteral("Cannot initialize HistoryRetention from invalid "
                                                "String value %1")
                                     .arg(raw.toString())});
    return RetentionExplicit{*period};
}

} // namespace zv
