#pragma once
// Our own inline markdown: strong and plain emphasis, code spans, links, backslash escapes and
// hard line breaks as typed. No block syntax, no images (shown as their alt text), no HTML (shown
// as typed). Never fails: what does not parse stays literal text. The builders turn runs into
// the small rich text the views show, every run escaped, so text never becomes markup.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace zv {

struct MarkdownRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    QString link; // empty: no link
    bool operator==(const MarkdownRun&) const = default;
};

std::vector<MarkdownRun> parseInlineMarkdown(const QString& markdown);

// `text` with every character that markdown treats as syntax backslash-escaped, for values put
// into a markdown text.
QString markdownEscaped(const QString& text);
// Text escaped for rich text: &, <, >, quotes; runs of spaces kept; line breaks as <br>.
QString richTextEscaped(const QString& text);

// Link text: one font for the whole text; link runs in `linkWeight` (when given) and
// `linkColor`, underlined.
QString linkTextRichText(const QString& markdown, std::optional<int> linkWeight, const QColor& linkColor);
// Strong runs in `strongWeight` (and `strongColor` when given), the rest in `weight`; emphasis in
// italics, code in the monospaced font; links stay links.
QString markdownRichText(const QString& markdown, int weight, int strongWeight,
                         const std::optional<QColor>& strongColor = std::nullopt);
// As markdownRichText, for text from outside: only links that the link handler opens outside
// (https, mailto) stay links; in-app actions and everything else become plain text.
QString outsideTextRichText(const QString& markdown, int weight, int strongWeight);
// The characters of the text without its markup.
QString markdownPlainText(const QString& markdown);
// Strong runs in `accent`; the rest in the surrounding style.
QString styledMarkdownRichText(const QString& markdown, const QColor& accent);
// An announcement body: split at every "**", the pieces at odd positions in semibold.
QString emphasizedRichText(const QString& body);
std::vector<MarkdownRun> emphasizedRuns(const QString& body);

// The builders for QML.
class ZVMarkdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // linkWeight < 0: the style's own weight.
    Q_INVOKABLE QString linkText(const QString& markdown, int linkWeight, const QColor& linkColor) const {
        return linkTextRichText(markdown, linkWeight < 0 ? std::nullopt : std::optional<int>(linkWeight),
                                linkColor);
    }
    Q_INVOKABLE QString markdownText(const QString& markdown, int weight, int strongWeight) const {
        return markdownRichText(markdown, weight, strongWeight);
    }
    // As markdownText, the strong runs also in `strongColor`.
    Q_INVOKABLE QString strongText(const QString& markdown, int weight, int strongWeight,
                                   const QColor& strongColor) const {
        return markdownRichText(markdown, weight, strongWeight, strongColor);
    }
    Q_INVOKABLE QString outsideText(const QString& markdown, int weight, int strongWeight) const {
        return outsideTextRichText(markdown, weight, strongWeight);
    }
    Q_INVOKABLE QString styledMarkdown(const QString& markdown, const QColor& accent) const {
        return styledMarkdownRichText(markdown, accent);
    }
    Q_INVOKABLE QString emphasized(const QString& body) const { return emphasizedRichText(body); }
    // Plain text as selectable text shows it: wrapped at `width` in `font` to at most `maxLines`
    // lines (0: all), the last cut with an ellipsis where the text goes on, every character
    // escaped, each line `lineHeight` high (0: the font's own).
    Q_INVOKABLE QString plainText(const QString& text, const QFont& font, qreal width, int maxLines,
                                  qreal lineHeight) const;
};

} // namespace zv
