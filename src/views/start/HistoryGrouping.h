#pragma once
// The history list's entries by calendar day: finished dictations and recordings that can still be
// turned into text, newest day first and newest entry first, with each day's title and date.

#include "base/Clock.h"
#include "history/DictationRecoveryStore.h"
#include "history/HistoryRowModel.h"

#include <QDate>
#include <QTime>
#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace zv {

struct HistoryEntry {
    std::variant<std::shared_ptr<HistoryRowModel>, DictationRecoveryStore::Item> value;

    bool isDictation() const { return value.index() == 0; }
    const std::shared_ptr<HistoryRowModel>& row() const { return std::get<0>(value); }
    const DictationRecoveryStore::Item& item() const { return std::get<1>(value); }
    QString id() const;
    WallTime date() const;
};

struct HistoryDayGroup {
    QDate day; // in local time
    QString dayName;
    QString meta;
    std::vector<HistoryEntry> items;
    // Each item's local clock time, from the same conversion that found its day.
    std::vector<QTime> times;
};

// The local calendar day of a moment.
QDate localDay(WallTime time);
// "Heute", "Gestern", else the weekday; and the day with its month name, in the current locale.
std::pair<QString, QString> dayHeader(const QDate& day, const QDate& today);
// Dictations before recovery items at equal times; each source keeps its order.
std::vector<HistoryDayGroup> buildDayGroups(const std::vector<std::shared_ptr<HistoryRowModel>>& rows,
                                            const std::vector<DictationRecoveryStore::Item>& items,
                                            WallTime now);

} // namespace zv
