#include "views/start/HistoryGrouping.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace zv {

namespace detail_HistoryGrouping {

// A formatter from a localized template ("EEEE", "dMMMM") for the current locale; made once per
// locale and template.
QString formatDay(const QDate& day, const char* skeleton) {
    static std::mutex lock;
    static std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    const QString localeName = QLocale().bcp47Name();
    const std::lock_guard guard(lock);
    auto& formatter = formatters[{localeName, QString::fromLatin1(skeleton)}];
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(localeName.toStdString(), status);
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return QLocale().toString(day, QStringLiteral("dddd"));
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) {
            formatter.reset();
            return QLocale().toString(day, QStringLiteral("dddd"));
        }
        // The date is a calendar day: format its noon in UTC.
        formatter->setTimeZone(*icu::TimeZone::getGMT());
    }
    const QDateTime noon(day, QTime(12, 0), Qt::UTC);
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(noon.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QDateTime localDateTime(WallTime time) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

} // namespace detail_HistoryGrouping

QString HistoryEntry::id() const {
    return isDictation() ? row()->id() : item().id;
}

WallTime HistoryEntry::date() const {
    return isDictation() ? row()->createdAt() : item().candidate.createdAt;
}

QDate localDay(WallTime time) {
    return detail_HistoryGrouping::localDateTime(time).date();
}

std::pair<QString, QString> dayHeader(const QDate& day, const QDate& today) {
    using namespace detail_HistoryGrouping;
    const QString meta = formatDay(day, "dMMMM");
    if (day == today)
        return {QCoreApplication::translate("HistoryTexts", "Heute"), meta};
    if (day == today.addDays(-1))
        return {QCoreApplication::translate("HistoryTexts", "Gestern"), meta};
    return {formatDay(day, "EEEE"), meta};
}

std::vector<HistoryDayGroup> buildDayGroups(const std::vector<std::shared_ptr<HistoryRowModel>>& rows,
                                            const std::vector<DictationRecoveryStore::Item>& items,
                                            WallTime now) {
    struct Positioned {
        size_t position;
        HistoryEntry entry;
        WallTime date;
        QTime time;
    };
    std::map<QDate, std::vector<Positioned>, std::greater<>> byDay;
    size_t position = 0;
    for (const auto& row : rows) {
        HistoryEntry entry{row};
        const WallTime date = entry.date();
        const QDateTime local = detail_HistoryGrouping::localDateTime(date);
        byDay[local.date()].push_back({position++, std::move(entry), date, local.time()});
    }
    for (const auto& item : items) {
        HistoryEntry entry{item};
        const WallTime date = entry.date();
        const QDateTime local = detail_HistoryGrouping::localDateTime(date);
        byDay[local.date()].push_back({position++, std::move(entry), date, local.time()});
    }
    const QDate today = localDay(now);
    std::vector<HistoryDayGroup> groups;
    groups.reserve(byDay.size());
    for (auto& [day, list] : byDay) {
        std::sort(list.begin(), list.end(), [](const Positioned& a, const Positioned& b) {
            if (a.date != b.date)
                return a.date > b.date;
            return a.position < b.position;
        });
        HistoryDayGroup group;
        group.day = day;
        std::tie(group.dayName, group.meta) = dayHeader(day, today);
        group.items.reserve(list.size());
        group.times.reserve(list.size());
        for (Positioned& p : list) {
            group.items.push_back(std::move(p.entry));
            group.times.push_back(p.time);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace zv
