#pragma once
// The JSON bodies the uploader sends to the diagnostics route, built from buffer rows.

#include "diagnostics/TelemetryBuffer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>
#include <vector>

namespace zv {

inline constexpr int kTelemetryProtocolVersion = 1;

// "iid" is the first row's installation id (the current one for an empty batch).
std::optional<QByteArray> eventBatchBody(const std::vector<TelemetryBuffer::Row>& rows, std::int64_t overflow,
                                         std::int64_t rejectCode, const QString& currentInstallationID);
std::optional<QByteArray> counterBatchBody(const std::vector<TelemetryBuffer::CounterRow>& rows,
                                           const QString& installationID);
std::optional<QByteArray> settingsBatchBody(const QList<QJsonObject>& snapshots,
                                            const QString& installationID);

} // namespace zv
