#pragma once
// Small inline emphasis markup in dictated text: *italic*, **bold**, ***bold italic*** and
// <u>underline</u>. Turns such text into segments, into plain text without the marks, and into
// an HTML fragment whose every run is escaped. Marks count only at word boundaries around
// non-blank enclosed text, so "3*4*5" or "* a *" stay literal.

#include <QList>
#include <QString>

namespace zv::InlineMarkupConverter {

struct Segment {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false; // never together with bold or italic
    bool operator==(const Segment&) const = default;
};

QList<Segment> parse(const QString& text);
QString plainText(const QString& text);
QString html(const QString& text);
// Whether the converter has anything to do with the text.
bool containsMarkup(const QString& text);

} // namespace zv::InlineMarkupConverter

namespace zv {

// Conversion of the inline markup to plain text and HTML, as a paste is handed it.
class InlineMarkup {
public:
    virtual ~InlineMarkup() = default;
    virtual QString plainText(const QString& text) const = 0;
    virtual QString html(const QString& text) const = 0;
};

// This converter's own conversions.
class InlineMarkupConversion final : public InlineMarkup {
public:
    QString plainText(const QString& text) const override { return InlineMarkupConverter::plainText(text); }
    QString html(const QString& text) const override { return InlineMarkupConverter::html(text); }
    // The one instance (it holds nothing).
    static const InlineMarkupConversion& instance();
};

} // namespace zv
