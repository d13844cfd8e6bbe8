#pragma once
// The per-segment delivery trace of a dictation that runs with a diagnostics client reference.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

struct DiagTraceSegment {
    int segIdx = 0;
    QString inserted;
    std::optional<QString> corrected; // left out of the body when absent
    bool operator==(const DiagTraceSegment&) const = default;
};

// {"client_reference_id": …, "segments": [{"seg_idx": …, "inserted": …, "corrected": …}]}
QByteArray encodeDiagTrace(const QString& clientReference, const QList<DiagTraceSegment>& segments);

} // namespace zv
