#include "diagnostics/TelemetryBodies.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zv {

namespace detail_TelemetryBodies {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void putOptional(QJsonObject& o, const char* key, const std::optional<QString>& value) {
    if (value)
        o.insert(QLatin1String(key), *value);
}

} // namespace detail_TelemetryBodies

std::optional<QByteArray> eventBatchBody(const std::vector<TelemetryBuffer::Row>& rows, std::int64_t overflow,
                                         std::int64_t rejectCode, const QString& currentInstallationID) {
    using detail_TelemetryBodies::putOptional;
    QJsonArray events;
    for (const TelemetryBuffer::Row& r : rows) {
        QJsonObject e;
        e.insert(QLatin1String("seq"), qint64(r.seq));
        e.insert(QLatin1String("ts"), qint64(r.ts));
        e.insert(QLatin1String("cat"), r.cat);
        e.insert(QLatin1String("code"), r.code);
        e.insert(QLatin1String("f"), r.fields);
        e.insert(QLatin1String("av"), r.envelope.appVersion);
        e.insert(QLatin1String("bld"), r.envelope.build);
        e.insert(QLatin1String("os"), r.envelope.osVersion);
        e.insert(QLatin1String("hw"), r.envelope.hwModel);
        putOptional(e, "uid", r.envelope.userID);
        putOptional(e, "lang", r.envelope.language);
        putOptional(e, "modl", r.envelope.module);
        putOptional(e, "mode", r.envelope.mode);
        putOptional(e, "tcat", r.envelope.targetCategory);
        events.append(e);
    }
    QJsonObject body;
    body.insert(QLatin1String("v"), kTelemetryProtocolVersion);
    body.insert(QLatin1String("iid"), rows.empty() ? currentInstallationID : rows.front().envelope.installID);
    body.insert(QLatin1String("ev"), events);
    body.insert(QLatin1String("self"), QJsonObject{{QLatin1String("od"), qint64(overflow)},
                                                   {QLatin1String("rc"), qint64(rejectCode)}});
    return detail_TelemetryBodies::compact(body);
}

std::optional<QByteArray> counterBatchBody(const std::vector<TelemetryBuffer::CounterRow>& rows,
                                           const QString& installationID) {
    QJsonArray aggregates;
    for (const TelemetryBuffer::CounterRow& r : rows) {
        aggregates.append(QJsonObject{{QLatin1String("d"), qint64(r.day)},
                                      {QLatin1String("ver"), r.ver},
                                      {QLatin1String("c"), r.name},
                                      {QLatin1String("n"), qint64(r.n)}});
    }
    QJsonObject body;
    body.insert(QLatin1String("v"), kTelemetryProtocolVersion);
    body.insert(QLatin1String("iid"), installationID);
    body.insert(QLatin1String("agg"), aggregates);
    return detail_TelemetryBodies::compact(body);
}

std::optional<QByteArray> settingsBatchBody(const QList<QJsonObject>& snapshots,
                                            const QString& installationID) {
    QJsonArray cfg;
    for (const QJsonObject& s : snapshots)
        cfg.append(s);
    QJsonObject body;
    body.insert(QLatin1String("v"), kTelemetryProtocolVersion);
    body.insert(QLatin1String("iid"), installationID);
    body.insert(QLatin1String("cfg"), cfg);
    return detail_TelemetryBodies::compact(body);
}

} // namespace zv
