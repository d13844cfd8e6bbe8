#include "text/InlineMarkupConverter.h"

#include "text/Characters.h"

#include <array>
#include <vector>

namespace zv::InlineMarkupConverter {

namespace detail_InlineMarkupConverter {

// The text as characters, with the positions of each mark's next occurrence precomputed, so that
// every search is a lookup and a long text with many unmatched marks stays linear.
class Scan {
public:
    explicit Scan(const QString& text) : text_(text) {
        const auto characters = chars::all(text);
        n_ = qsizetype(characters.size());
        offsets_.reserve(characters.size() + 1);
        star_.reserve(characters.size());
        for (const QStringView c : characters) {
            offsets_.push_back(c.data() - text.constData());
            star_.push_back(c == u"*");
            word_.push_back(c == u"*" || chars::isLetter(c) || chars::isNumber(c));
            blank_.push_back(c == u"*" || chars::isWhitespace(c));
            lt_.push_back(c == u"<");
            slash_.push_back(c == u"/");
            u_.push_back(c == u"u");
            gt_.push_back(c == u">");
        }
        offsets_.push_back(text.size());
        for (auto& next : nextStars_)
            next.assign(std::size_t(n_ + 1), -1);
        nextClose_.assign(std::size_t(n_ + 1), -1);
        for (qsizetype p = n_ - 1; p >= 0; --p) {
            for (int len = 1; len <= 3; ++len)
                nextStars_[len - 1][p] = starsAt(p, len) ? p : nextStars_[len - 1][p + 1];
            nextClose_[p] = closeTagAt(p) ? p : nextClose_[p + 1];
        }
    }

    qsizetype size() const { return n_; }
    bool openTagAt(qsizetype i) const { return i + 3 <= n_ && lt_[i] && u_[i + 1] && gt_[i + 2]; }
    bool starsAt(qsizetype i, int len) const {
        if (i + len > n_)
            return false;
        for (int k = 0; k < len; ++k)
            if (!star_[i + k])
                return false;
        return true;
    }
    qsizetype nextClose(qsizetype from) const { return from <= n_ ? nextClose_[from] : -1; }
    qsizetype nextStars(qsizetype from, int len) const { return from <= n_ ? nextStars_[len - 1][from] : -1; }
    bool boundaryBefore(qsizetype i) const { return i == 0 || !word_[i - 1]; }
    bool boundaryAt(qsizetype k) const { return k >= n_ || !word_[k]; }
    bool blankOrStar(qsizetype k) const { return blank_[k]; }
    QString slice(qsizetype from, qsizetype to) const {
        return text_.mid(offsets_[from], offsets_[to] - offsets_[from]);
    }

private:
    bool closeTagAt(qsizetype p) const {
        return p + 4 <= n_ && lt_[p] && slash_[p + 1] && u_[p + 2] && gt_[p + 3];
    }

    const QString& text_;
    qsizetype n_ = 0;
    std::vector<qsizetype> offsets_;
    std::vector<bool> star_, word_, blank_, lt_, slash_, u_, gt_;
    std::array<std::vector<qsizetype>, 3> nextStars_;
    std::vector<qsizetype> nextClose_;
};

QString escaped(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

} // namespace detail_InlineMarkupConverter

QList<Segment> parse(const QString& text) {
    const detail_InlineMarkupConverter::Scan scan(text);
    QList<Segment> segments;
    qsizetype literalStart = -1; // first character of the pending literal run
    auto flush = [&](qsizetype upTo) {
        if (literalStart >= 0 && upTo > literalStart)
            segments.append(Segment{scan.slice(literalStart, upTo)});
        literalStart = -1;
    };
    qsizetype i = 0;
    const qsizetype n = scan.size();
    while (i < n) {
        if (scan.openTagAt(i)) {
            if (const qsizetype j = scan.nextClose(i + 3); j >= 0) {
                flush(i);
                segments.append(Segment{scan.slice(i + 3, j), false, false, true});
                i = j + 4;
                continue;
            }
        }
        bool taken = false;
        for (int len = 3; len >= 1 && !taken; --len) {
            if (!scan.starsAt(i, len))
                continue;
            const qsizetype j = scan.nextStars(i + len, len);
            if (j < 0 || j <= i + len)
                continue;
            if (scan.blankOrStar(i + len) || scan.blankOrStar(j - 1))
                continue;
            if (!scan.boundaryBefore(i) || !scan.boundaryAt(j + len))
                continue;
            flush(i);
            segments.append(Segment{scan.slice(i + len, j), len >= 2, len != 2, false});
            i = j + len;
            taken = true;
        }
        if (taken)
            continue;
        if (literalStart < 0)
            literalStart = i;
        ++i;
    }
    flush(n);
    return segments;
}

QString plainText(const QString& text) {
    QString out;
    for (const Segment& s : parse(text))
        out += s.text;
    return out;
}

QString html(const QString& text) {
    QString out;
    for (const Segment& s : parse(text)) {
        QString run = detail_InlineMarkupConverter::escaped(s.text);
        if (s.bold)
            run = QLatin1String("<strong>") + run + QLatin1String("</strong>");
        if (s.italic)
            run = QLatin1String("<em>") + run + QLatin1String("</em>");
        if (s.underline)
            run = QLatin1String("<u>") + run + QLatin1String("</u>");
        out += run;
    }
    out.replace(QLatin1Char('\n'), QLatin1String("<br>\n"));
    return out;
}

bool containsMarkup(const QString& text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1String("<u>"));
}

} // namespace zv::InlineMarkupConverter

namespace zv {

const InlineMarkupConversion& InlineMarkupConversion::instance() {
    static const InlineMarkupConversion conversion;
    return conversion;
}

} // namespace zv
