#include "models/AnnouncementDate.h"

#include "base/ReferenceDate.h"

namespace zv {

namespace detail_AnnouncementDate {

// Reads exactly `count` ASCII digits at `pos`, advancing it.
std::optional<int> digits(QStringView text, qsizetype& pos, int count) {
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    pos += count;
    return value;
}

bool expect(QStringView text, qsizetype& pos, char16_t c) {
    if (pos >= text.size() || text[pos].unicode() != c)
        return false;
    ++pos;
    return true;
}

} // namespace detail_AnnouncementDate

std::optional<std::chrono::system_clock::time_point> parseAnnouncementDate(std::optional<QStringView> input) {
    using namespace std::chrono;
    using detail_AnnouncementDate::digits;
    using detail_AnnouncementDate::expect;
    if (!input)
        return std::nullopt;
    const QStringView text = *input;
    qsizetype pos = 0;

    const auto y = digits(text, pos, 4);
    if (!y || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto mo = digits(text, pos, 2);
    if (!mo || !expect(text, pos, u'-'))
        return std::nullopt;
    const auto d = digits(text, pos, 2);
    if (!d || !expect(text, pos, u'T'))
        return std::nullopt;
    const auto h = digits(text, pos, 2);
    if (!h || !expect(text, pos, u':'))
        return std::nullopt;
    const auto mi = digits(text, pos, 2);
    if (!mi || !expect(text, pos, u':'))
        return std::nullopt;
    const auto s = digits(text, pos, 2);
    if (!s)
        return std::nullopt;

    nanoseconds fraction{0};
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        const qsizetype first = pos;
        qint64 scale = 100'000'000;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            fraction += nanoseconds((text[pos].unicode() - u'0') * scale);
            scale /= 10; // digits beyond nanoseconds are read and dropped
            ++pos;
        }
        if (pos == first)
            return std::nullopt;
    }

    minutes offset{0};
    if (expect(text, pos, u'Z')) {
    } else if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        const int sign = text[pos] == u'-' ? -1 : 1;
        ++pos;
        const auto oh = digits(text, pos, 2);
        if (!oh || !expect(text, pos, u':'))
            return std::nullopt;
        const auto om = digits(text, pos, 2);
        if (!om || *oh > 23 || *om > 59)
            return std::nullopt;
        offset = minutes(sign * (*oh * 60 + *om));
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const year_month_day date{year(*y), month(unsigned(*mo)), day(unsigned(*d))};
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    // In whole seconds first: the nanosecond clock ends in 2262, and a banner "until 9999-12-31"
    // must read as far in the future, not wrap into the past.
    const seconds local = sys_days(date).time_since_epoch() + hours(*h) + minutes(*mi) + seconds(*s);
    return wallTimeFromUnixSeconds(local - offset, fraction);
}

} // namespace zv
