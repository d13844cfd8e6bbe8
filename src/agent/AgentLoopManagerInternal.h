#pragma once
// What the agent loop's own files share: the clock its deadlines are kept on and the body of a
// final reply to the companion.

#include "foundation/Scheduler.h"

#include <QJsonObject>

namespace zv::detail_AgentLoopManager {

// Nanoseconds on the continuous clock (it goes on while the machine sleeps).
inline quint64 jetztNs() {
    return quint64(Scheduler::current().clock().continuous().count());
}

// A reply's body: its status, why (none without `reason`) and whether the companion may retry.
inline QJsonObject koerper(const char* status, const char* reason, const char* retry) {
    QJsonObject body{{QStringLiteral("status"), QLatin1String(status)},
                     {QStringLiteral("channel"), QStringLiteral("mac_text")},
                     {QStringLiteral("retry"), QLatin1String(retry)}};
    if (reason)
        body.insert(QStringLiteral("reason"), QLatin1String(reason));
    return body;
}

} // namespace zv::detail_AgentLoopManager
