#include "networking/APIClient.h"
#include "networking/DiagTraceTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

QByteArray encodeDiagTrace(const QString& clientReference, const QList<DiagTraceSegment>& segments) {
    QJsonArray list;
    for (const DiagTraceSegment& s : segments) {
        QJsonObject seg{{QStringLiteral("seg_idx"), s.segIdx}, {QStringLiteral("inserted"), s.inserted}};
        if (s.corrected)
            seg.insert(QStringLiteral("corrected"), *s.corrected);
        list.append(seg);
    }
    const QJsonObject body{{QStringLiteral("client_reference_id"), clientReference},
                           {QStringLiteral("segments"), list}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

CallHandle APIClient::uploadDiagTrace(const QString& clientReference, const QList<DiagTraceSegment>& segments,
                                      const QString& token, Completion<void> done) {
    const QByteArray body = encodeDiagTrace(clientReference, segments);
    return perform({.resource = QStringLiteral("diag_trace"),
                    .method = QStringLiteral("POST"),
                    .body = RequestBody{body},
                    .authToken = token},
                   [done = std::move(done)](APIResult<RawResponse> answer) {
                       if (!done)
                           return;
                       if (!answer)
                           return done(std::unexpected(answer.error()));
                       if (answer->status == 401)
                           return done(std::unexpected(APIError::unauthorized()));
                       if (answer->status < 200 || answer->status > 299)
                           return done(std::unexpected(APIError::http(answer->status)));
                       done({});
                   });
}

} // namespace zv
