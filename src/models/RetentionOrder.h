#pragma once
// The general retention periods from the longest keeping to the shortest, and what a change from
// one to another asks of the user: a change towards shorter keeping deletes stored dictations for
// good and is confirmed first; one towards longer keeping is stored at once.

#include "models/Retention.h"

#include <QString>

namespace zv {

// unlimited 0, thirtyDays 1, sevenDays 2, oneDay 3, immediate 4.
int retentionRank(HistoryRetention retention);
bool isStricterRetention(HistoryRetention candidate, HistoryRetention than);

enum class RetentionChange {
    none,              // the same value
    write,             // longer keeping: stored at once
    confirmAutoDelete, // shorter keeping: "Auto-Löschung aktivieren?"
    confirmNoLocal     // to `immediate`: "Lokale Speicherung deaktivieren?"
};
RetentionChange retentionChange(HistoryRetention from, HistoryRetention to);

// The general retention's confirmation texts; `moduleException`: a module with its own retention
// keeps it (its dictations are not covered).
QString generalRetentionConfirmTitle(HistoryRetention to);
QString generalRetentionConfirmMessage(HistoryRetention to, bool moduleException);

} // namespace zv
