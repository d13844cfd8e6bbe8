#include "text/InlineMarkupConverter.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_InlineMarkupConverterTest {

using Seg = InlineMarkupConverter::Segment;
Seg plain(const char16_t* t) {
    return {QString::fromUtf16(t)};
}
Seg italic(const char16_t* t) {
    return {QString::fromUtf16(t), false, true, false};
}
Seg bold(const char16_t* t) {
    return {QString::fromUtf16(t), true, false, false};
}
Seg boldItalic(const char16_t* t) {
    return {QString::fromUtf16(t), true, true, false};
}
Seg underline(const char16_t* t) {
    return {QString::fromUtf16(t), false, false, true};
}

} // namespace detail_InlineMarkupConverterTest

TEST(InlineMarkupConverter, SegmentsPlainTextAndHtml) {
    using namespace detail_InlineMarkupConverterTest;
    struct Row {
        const char16_t* text;
        QList<Seg> segments;
        const char16_t* html;
    };
    const Row rows[] = {
        {u"", {}, u""},
        {u"Das ist *wichtig* heute",
         {plain(u"Das ist "), italic(u"wichtig"), plain(u" heute")},
         u"Das ist <em>wichtig</em> heute"},
        // A number before the first asterisk leaves no boundary: a product stays literal.
        {u"3*4*5", {plain(u"3*4*5")}, u"3*4*5"},
        {u"٣*٤*٥ und Wort*x*", {plain(u"٣*٤*٥ und Wort*x*")}, u"٣*٤*٥ und Wort*x*"},
        {u"a * b * c", {plain(u"a * b * c")}, u"a * b * c"},
        {u"*nicht *so", {plain(u"*nicht *so")}, u"*nicht *so"},
        // The enclosed text is taken as it is: the inner italic marks stay.
        {u"**fett mit *kursiv* drin**",
         {bold(u"fett mit *kursiv* drin")},
         u"<strong>fett mit *kursiv* drin</strong>"},
        {u"***beides***!", {boldItalic(u"beides"), plain(u"!")}, u"<em><strong>beides</strong></em>!"},
        {u"******", {plain(u"******")}, u"******"},
        {u"<u>offen ohne Ende", {plain(u"<u>offen ohne Ende")}, u"&lt;u&gt;offen ohne Ende"},
        {u"x<u> a *b* </u>y", {plain(u"x"), underline(u" a *b* "), plain(u"y")}, u"x<u> a *b* </u>y"},
        {u"<u></u>", {underline(u"")}, u"<u></u>"},
        {u"a & b < c > d", {plain(u"a & b < c > d")}, u"a &amp; b &lt; c &gt; d"},
        {u"**a\nb** c\nd", {bold(u"a\nb"), plain(u" c\nd")}, u"<strong>a<br>\nb</strong> c<br>\nd"},
        {u"Я *слово* 你", {plain(u"Я "), italic(u"слово"), plain(u" 你")}, u"Я <em>слово</em> 你"},
        // An asterisk carrying a combining mark is another character, not a closing mark.
        {u"*a*\u0301b*", {italic(u"a*\u0301b")}, u"<em>a*\u0301b</em>"},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(InlineMarkupConverter::parse(text), row.segments);
        QString joined;
        for (const Seg& s : row.segments)
            joined += s.text;
        EXPECT_EQ(InlineMarkupConverter::plainText(text), joined);
        EXPECT_EQ(InlineMarkupConverter::html(text), QString::fromUtf16(row.html));
    }
}

TEST(InlineMarkupConverter, ContainsMarkup) {
    EXPECT_TRUE(InlineMarkupConverter::containsMarkup(QStringLiteral("3*4")));
    EXPECT_TRUE(InlineMarkupConverter::containsMarkup(QStringLiteral("a <u>b")));
    EXPECT_FALSE(InlineMarkupConverter::containsMarkup(QStringLiteral("a </u> <b>")));
}

} // namespace zv
