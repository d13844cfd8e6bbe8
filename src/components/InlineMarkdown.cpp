#include "components/InlineMarkdown.h"

#include "components/Links.h"
#include "components/TextLine.h"

#include <algorithm>
#include <map>

namespace zv {

namespace detail_InlineMarkdown {

inline bool isAsciiPunctuation(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'!' && u <= u'/') || (u >= u':' && u <= u'@') || (u >= u'[' && u <= u'`') ||
           (u >= u'{' && u <= u'~');
}

bool isPunctuation(QChar c) {
    return isAsciiPunctuation(c) || c.isPunct() || c.isSymbol();
}

struct Node {
    QString text;
    bool code = false;
    QString link;
    bool literalLink = false; // text of a parsed link: no nested links
    // Delimiter runs of * or _.
    QChar delim;
    int count = 0;
    bool canOpen = false;
    bool canClose = false;
    int origCount = 0;
    bool closedOpener = false;
    std::vector<MarkdownRun> inner; // a link's own runs
};

// Interval of nodes (exclusive of the delimiters) that a matched pair makes strong or emphasised.
struct Mark {
    int from;
    int to; // exclusive
    bool strong;
};

class Parser {
public:
    explicit Parser(QString s) : s_(std::move(s)) {}

    std::vector<MarkdownRun> run() {
        scan();
        processEmphasis();
        return flatten();
    }

private:
    void addText(const QString& text) {
        if (text.isEmpty())
            return;
        if (!nodes_.empty() && nodes_.back().delim.isNull() && !nodes_.back().code &&
            nodes_.back().inner.empty() && nodes_.back().link.isEmpty())
            nodes_.back().text += text;
        else
            nodes_.push_back(Node{text});
    }

    // Length of a backtick run at i.
    qsizetype runLength(qsizetype i, QChar c) const {
        qsizetype j = i;
        while (j < s_.size() && s_[j] == c)
            ++j;
        return j - i;
    }

    // Where the closing backtick run of n backticks after `from` starts, or -1. `from` is just
    // past a run, so every run after it starts after a character that is not a backtick: the runs
    // of the whole text, gathered once by length, answer it without scanning the text again.
    qsizetype closingTicks(qsizetype from, qsizetype n) const {
        if (!tickRunsFound_) {
            tickRunsFound_ = true;
            for (qsizetype i = s_.indexOf(QLatin1Char('`')); i >= 0; i = s_.indexOf(QLatin1Char('`'), i)) {
                const qsizetype len = runLength(i, QLatin1Char('`'));
                tickRuns_[len].push_back(i);
                i += len;
            }
        }
        const auto runs = tickRuns_.find(n);
        if (runs == tickRuns_.end())
            return -1;
        const auto at = std::lower_bound(runs->second.begin(), runs->second.end(), from);
        return at == runs->second.end() ? -1 : *at;
    }

    // The first '>' or line break from `from`, or -1. Asked left to right: the last answer holds
    // for every later start up to it.
    qsizetype angleEnd(qsizetype from) const {
        if (angleFrom_ < 0 || from < angleFrom_ || (angleEnd_ >= 0 && from > angleEnd_)) {
            angleEnd_ = -1;
            for (qsizetype i = from; i < s_.size(); ++i) {
                if (s_[i] == QLatin1Char('>') || s_[i] == QLatin1Char('\n')) {
                    angleEnd_ = i;
                    break;
                }
            }
        }
        angleFrom_ = from;
        return angleEnd_;
    }

    // [text](destination "title"): the end of the whole link, the text range and the destination.
    struct LinkMatch {
        qsizetype end;
        qsizetype textFrom, textTo;
        QString destination;
    };
    // The ']' that closes the '[' at `open`, or -1: brackets nest, a backslash hides the next
    // character and code spans hide what they hold. One walk from a bracket to the end of the
    // text pairs every bracket it passes; a later bracket on that walk reads its answer from it,
    // so a text full of brackets is walked about once.
    qsizetype closingBracket(qsizetype open) const {
        if (partners_.empty())
            partners_.assign(std::size_t(s_.size()), kNotWalked);
        if (partners_[std::size_t(open)] != kNotWalked)
            return partners_[std::size_t(open)];
        std::vector<qsizetype> opened;
        for (qsizetype i = open; i < s_.size(); ++i) {
            const QChar c = s_[i];
            if (c == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('`')) {
                const qsizetype n = runLength(i, c);
                const qsizetype end = closingTicks(i + n, n);
                i = end >= 0 ? end + n - 1 : i + n - 1;
                continue;
            }
            if (c == QLatin1Char('[')) {
                partners_[std::size_t(i)] = -1;
                opened.push_back(i);
            } else if (c == QLatin1Char(']') && !opened.empty()) {
                partners_[std::size_t(opened.back())] = i;
                opened.pop_back();
            }
        }
        return partners_[std::size_t(open)];
    }

    std::optional<LinkMatch> matchLink(qsizetype open) const {
        const qsizetype close = closingBracket(open);
        if (close < 0 || close + 1 >= s_.size() || s_[close + 1] != QLatin1Char('('))
            return std::nullopt;
        qsizetype j = close + 2;
        while (j < s_.size() && (s_[j] == QLatin1Char(' ') || s_[j] == QLatin1Char('\t')))
            ++j;
        QString destination;
        if (j < s_.size() && s_[j] == QLatin1Char('<')) {
            const qsizetype end = angleEnd(j + 1);
            if (end < 0 || s_[end] != QLatin1Char('>'))
                return std::nullopt;
            destination = s_.mid(j + 1, end - j - 1);
            j = end + 1;
        } else {
            int parens = 0;
            const qsizetype start = j;
            for (; j < s_.size(); ++j) {
                const QChar c = s_[j];
                if (c == QLatin1Char('\\') && j + 1 < s_.size() && isAsciiPunctuation(s_[j + 1])) {
                    destination += s_[++j];
                    continue;
                }
                if (c.isSpace() || c.category() == QChar::Other_Control)
                    break;
                if (c == QLatin1Char('('))
                    ++parens;
                if (c == QLatin1Char(')')) {
                    if (parens == 0)
                        break;
                    --parens;
                }
                destination += c;
            }
            if (parens != 0 || (j == start && (j >= s_.size() || s_[j] != QLatin1Char(')'))))
                return std::nullopt;
        }
        while (j < s_.size() &&
               (s_[j] == QLatin1Char(' ') || s_[j] == QLatin1Char('\t') || s_[j] == QLatin1Char('\n')))
            ++j;
        // An optional title in quotes.
        if (j < s_.size() && (s_[j] == QLatin1Char('"') || s_[j] == QLatin1Char('\''))) {
            const QChar quote = s_[j];
            qsizetype k = j + 1;
            while (k < s_.size() && s_[k] != quote) {
                if (s_[k] == QLatin1Char('\\'))
                    ++k;
                ++k;
            }
            if (k >= s_.size())
                return std::nullopt;
            j = k + 1;
            while (j < s_.size() && (s_[j] == QLatin1Char(' ') || s_[j] == QLatin1Char('\t')))
                ++j;
        }
        if (j >= s_.size() || s_[j] != QLatin1Char(')'))
            return std::nullopt;
        return LinkMatch{j + 1, open + 1, close, destination};
    }

    void scan() {
        QString text;
        auto flush = [&] {
            addText(text);
            text.clear();
        };
        for (qsizetype i = 0; i < s_.size(); ++i) {
            const QChar c = s_[i];
            if (c == QLatin1Char('\\') && i + 1 < s_.size() && isAsciiPunctuation(s_[i + 1])) {
                text += s_[++i];
                continue;
            }
            if (c == QLatin1Char('`')) {
                const qsizetype n = runLength(i, c);
                const qsizetype end = closingTicks(i + n, n);
                if (end < 0) {
                    text += s_.mid(i, n);
                    i += n - 1;
                    continue;
                }
                flush();
                QString code = s_.mid(i + n, end - i - n);
                code.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (code.size() >= 2 && code.startsWith(QLatin1Char(' ')) &&
                    code.endsWith(QLatin1Char(' ')) && !code.trimmed().isEmpty())
                    code = code.mid(1, code.size() - 2);
                Node node{code};
                node.code = true;
                nodes_.push_back(node);
                i = end + n - 1;
                continue;
            }
            const bool image = c == QLatin1Char('!') && i + 1 < s_.size() && s_[i + 1] == QLatin1Char('[');
            if ((c == QLatin1Char('[') || image) && !insideLink_) {
                const qsizetype open = image ? i + 1 : i;
                if (auto link = matchLink(open)) {
                    flush();
                    Parser inner(s_.mid(link->textFrom, link->textTo - link->textFrom));
                    inner.insideLink_ = true;
                    Node node;
                    node.inner = inner.run();
                    // An image shows its alt text only; it is never loaded.
                    if (!image)
                        node.link = link->destination;
                    node.literalLink = true;
                    nodes_.push_back(node);
                    i = link->end - 1;
                    continue;
                }
            }
            if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
                flush();
                const qsizetype n = runLength(i, c);
                const QChar before = i > 0 ? s_[i - 1] : QChar(u' ');
                const QChar after = i + n < s_.size() ? s_[i + n] : QChar(u' ');
                const bool leftFlanking =
                    !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
                const bool rightFlanking =
                    !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
                Node node{s_.mid(i, n)};
                node.delim = c;
                node.count = node.origCount = int(n);
                if (c == QLatin1Char('*')) {
                    node.canOpen = leftFlanking;
                    node.canClose = rightFlanking;
                } else {
                    node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
                    node.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
                }
                nodes_.push_back(node);
                i += n - 1;
                continue;
            }
            text += c;
        }
        flush();
    }

    // The delimiter algorithm: each closer, left to right, takes the nearest fitting opener.
    void processEmphasis() {
        std::vector<int> openers; // indices of delimiter nodes that may still open
        // The lowest opener index worth looking at, per delimiter and closer length mod 3.
        int bottom[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
        for (int i = 0; i < int(nodes_.size()); ++i) {
            Node& closer = nodes_[i];
            if (closer.delim.isNull())
                continue;
            const int kind = closer.delim == QLatin1Char('*') ? 0 : 1;
            if (closer.canClose) {
                bool matched = true;
                while (closer.count > 0 && matched) {
                    matched = false;
                    for (int k = int(openers.size()) - 1; k >= 0; --k) {
                        const int o = openers[k];
                        if (o <= bottom[kind][closer.origCount % 3])
                            break;
                        Node& opener = nodes_[o];
                        if (opener.delim != closer.delim || opener.count == 0)
                            continue;
                        // The rule of three.
                        if ((opener.canClose || closer.canOpen) &&
                            (opener.origCount + closer.origCount) % 3 == 0 &&
                            !(opener.origCount % 3 == 0 && closer.origCount % 3 == 0))
                            continue;
                        const bool strong = opener.count >= 2 && closer.count >= 2;
                        const int used = strong ? 2 : 1;
                        opener.count -= used;
                        closer.count -= used;
                        marks_.push_back({o + 1, i, strong});
                        // Openers between the pair can no longer match.
                        openers.resize(std::size_t(opener.count > 0 ? k + 1 : k));
                        matched = true;
                        break;
                    }
                }
                // No opener below this closer fits a later closer of the same kind either.
                if (closer.count > 0 && !matched)
                    bottom[kind][closer.origCount % 3] = i - 1;
            }
            if (closer.count > 0 && closer.canOpen)
                openers.push_back(i);
        }
    }

    std::vector<MarkdownRun> flatten() const {
        const int n = int(nodes_.size());
        std::vector<int> strong(std::size_t(n) + 1, 0), emphasis(std::size_t(n) + 1, 0);
        for (const Mark& m : marks_) {
            auto& d = m.strong ? strong : emphasis;
            d[std::size_t(m.from)] += 1;
            d[std::size_t(m.to)] -= 1;
        }
        std::vector<MarkdownRun> runs;
        auto push = [&](MarkdownRun r) {
            if (r.text.isEmpty())
                return;
            if (!runs.empty()) {
                MarkdownRun& last = runs.back();
                if (last.strong == r.strong && last.emphasis == r.emphasis && last.code == r.code &&
                    last.link == r.link) {
                    last.text += r.text;
                    return;
                }
            }
            runs.push_back(std::move(r));
        };
        int s = 0, e = 0;
        for (int i = 0; i < n; ++i) {
            s += strong[std::size_t(i)];
            e += emphasis[std::size_t(i)];
            const Node& node = nodes_[std::size_t(i)];
            if (!node.delim.isNull()) {
                // What the pairs did not use stays as typed.
                if (node.count > 0)
                    push({node.text.left(node.count), s > 0, e > 0, false, {}});
                continue;
            }
            if (node.literalLink) {
                for (MarkdownRun r : node.inner) {
                    r.strong = r.strong || s > 0;
                    r.emphasis = r.emphasis || e > 0;
                    if (!node.link.isEmpty())
                        r.link = node.link;
                    push(r);
                }
                continue;
            }
            push({node.text, s > 0, e > 0, node.code, {}});
        }
        return runs;
    }

    const QString s_;
    bool insideLink_ = false;
    mutable bool tickRunsFound_ = false;
    mutable std::map<qsizetype, std::vector<qsizetype>> tickRuns_; // starts of backtick runs, by length
    mutable qsizetype angleFrom_ = -1, angleEnd_ = -1;
    static constexpr qsizetype kNotWalked = -2;
    mutable std::vector<qsizetype> partners_; // per '[': its ']', -1 for none, or not walked yet
    std::vector<Node> nodes_;
    std::vector<Mark> marks_;
};

QString colorCss(const QColor& c) {
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

QString attributeEscaped(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

} // namespace detail_InlineMarkdown

std::vector<MarkdownRun> parseInlineMarkdown(const QString& markdown) {
    return detail_InlineMarkdown::Parser(markdown).run();
}

QString markdownEscaped(const QString& text) {
    // Written in place into room for every character escaped, then cut to what was written: an
    // append per character costs several times the test.
    QString out(text.size() * 2, Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : text) {
        if (detail_InlineMarkdown::isAsciiPunctuation(c))
            *to++ = QLatin1Char('\\');
        *to++ = c;
    }
    out.truncate(to - out.constData());
    return out;
}

QString richTextEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    bool lastWasSpace = false;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        case u'\n':
            out += QLatin1String("<br/>");
            break;
        case u' ':
            // Every second space of a run is non-breaking, so runs of spaces stay as typed.
            out += lastWasSpace ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            lastWasSpace = !lastWasSpace;
            continue;
        default:
            out += c;
        }
        lastWasSpace = false;
    }
    return out;
}

QString linkTextRichText(const QString& markdown, std::optional<int> linkWeight, const QColor& linkColor) {
    using namespace detail_InlineMarkdown;
    QString out;
    for (const MarkdownRun& r : parseInlineMarkdown(markdown)) {
        if (r.link.isEmpty()) {
            out += richTextEscaped(r.text);
            continue;
        }
        QString style = QStringLiteral("color:%1;text-decoration:underline;").arg(colorCss(linkColor));
        if (linkWeight)
            style += QStringLiteral("font-weight:%1;").arg(*linkWeight);
        out += QStringLiteral("<a href=\"%1\"><span style=\"%2\">%3</span></a>")
                   .arg(attributeEscaped(r.link), style, richTextEscaped(r.text));
    }
    return out;
}

namespace detail_InlineMarkdown {

QString styledRuns(const std::vector<MarkdownRun>& runs,
                   const std::function<QString(const MarkdownRun&)>& styleOf) {
    QString out;
    for (const MarkdownRun& r : runs) {
        QString piece = richTextEscaped(r.text);
        const QString style = styleOf(r);
        if (!style.isEmpty())
            piece = QStringLiteral("<span style=\"%1\">%2</span>").arg(style, piece);
        if (r.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (r.code)
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (!r.link.isEmpty())
            piece = QStringLiteral("<a href=\"%1\">%2</a>").arg(attributeEscaped(r.link), piece);
        out += piece;
    }
    return out;
}

} // namespace detail_InlineMarkdown

QString markdownRichText(const QString& markdown, int weight, int strongWeight,
                         const std::optional<QColor>& strongColor) {
    return detail_InlineMarkdown::styledRuns(parseInlineMarkdown(markdown), [&](const MarkdownRun& r) {
        QString style = QStringLiteral("font-weight:%1;").arg(r.strong ? strongWeight : weight);
        if (r.strong && strongColor)
            style += QStringLiteral("color:%1;").arg(detail_InlineMarkdown::colorCss(*strongColor));
        return style;
    });
}

QString outsideTextRichText(const QString& markdown, int weight, int strongWeight) {
    auto runs = parseInlineMarkdown(markdown);
    for (MarkdownRun& r : runs) {
        if (!r.link.isEmpty() && !std::holds_alternative<LinkOpen>(decideLink(r.link)))
            r.link.clear();
    }
    return detail_InlineMarkdown::styledRuns(runs, [&](const MarkdownRun& r) {
        return QStringLiteral("font-weight:%1;").arg(r.strong ? strongWeight : weight);
    });
}

QString markdownPlainText(const QString& markdown) {
    QString out;
    for (const MarkdownRun& r : parseInlineMarkdown(markdown))
        out += r.text;
    return out;
}

QString styledMarkdownRichText(const QString& markdown, const QColor& accent) {
    const QString accentCss = detail_InlineMarkdown::colorCss(accent);
    return detail_InlineMarkdown::styledRuns(parseInlineMarkdown(markdown), [&](const MarkdownRun& r) {
        return r.strong ? QStringLiteral("color:%1;").arg(accentCss) : QString();
    });
}

std::vector<MarkdownRun> emphasizedRuns(const QString& body) {
    std::vector<MarkdownRun> runs;
    const QStringList pieces = body.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!pieces[i].isEmpty())
            runs.push_back({pieces[i], i % 2 == 1, false, false, {}});
    return runs;
}

QString emphasizedRichText(const QString& body) {
    QString out;
    for (const MarkdownRun& r : emphasizedRuns(body)) {
        const QString text = richTextEscaped(r.text);
        out += r.strong ? QStringLiteral("<span style=\"font-weight:600;\">%1</span>").arg(text) : text;
    }
    return out;
}

QString ZVMarkdown::plainText(const QString& text, const QFont& font, qreal width, int maxLines,
                              qreal lineHeight) const {
    QString shown = text;
    if (maxLines > 0 && width > 0) {
        shown =
            wrapPlainText(text, font, width, maxLines, lineHeight, ellipsisWidth(font)).lines.join(QString());
        shown.replace(QChar::LineSeparator, u'\n');
    }
    if (lineHeight <= 0)
        return richTextEscaped(shown);
    return QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
        .arg(lineHeight)
        .arg(richTextEscaped(shown));
}

} // namespace zv
