// The palette, the text styles and the icon set: the values views rely on.

#include "components/IconView.h"
#include "components/Palette.h"
#include "components/TextStyle.h"
#include "models/ZVIcon.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zv::test {

TEST(Palette, ComputedColoursAreExactAndTheSameInBothSchemes) {
    const PaletteColors& light = paletteColors(ColorScheme::light);
    const PaletteColors& dark = paletteColors(ColorScheme::dark);
    struct Case {
        const char* token;
        int r, g, b;
    };
    for (const Case& c : {Case{"zvTooltipFill", 26, 28, 33}, Case{"zvErrorRed", 200, 68, 59},
                          Case{"zvWarningAmber", 199, 122, 26}, Case{"zvStatusGrey", 140, 139, 133},
                          Case{"zvChipText", 255, 122, 51}, Case{"zvChipFill", 42, 46, 55},
                          Case{"zvHeroNavy", 14, 20, 40}, Case{"zvReadyGreen", 61, 209, 122}}) {
        SCOPED_TRACE(c.token);
        const QColor color = light.byName(QString::fromLatin1(c.token));
        EXPECT_EQ(color, QColor::fromRgb(c.r, c.g, c.b));
        EXPECT_EQ(dark.byName(QString::fromLatin1(c.token)), color);
    }
    // Plain fractions that are not multiples of 1/255.
    const QColor green = light.zvStatusGreen;
    EXPECT_NEAR(green.redF(), 0.2, 1e-4);
    EXPECT_NEAR(green.greenF(), 0.78, 1e-4);
    EXPECT_NEAR(green.blueF(), 0.37, 1e-4);
    EXPECT_GT(std::abs(green.greenF() * 255 - std::round(green.greenF() * 255)), 0.05);
}

TEST(Palette, AssetColoursFollowTheSchemeAndTheGradientTakesTheAccent) {
    const PaletteColors& light = paletteColors(ColorScheme::light);
    const PaletteColors& dark = paletteColors(ColorScheme::dark);
    for (const char* token :
         {"zvAppBackground", "zvTextPrimary", "zvTextSecondary", "zvAccent", "zvGlassFill",
          "zvWindowBackground", "zvDocumentBackground", "zvSelectionAccent"}) {
        EXPECT_TRUE(light.byName(QString::fromLatin1(token)).isValid()) << token;
        EXPECT_NE(light.byName(QString::fromLatin1(token)), dark.byName(QString::fromLatin1(token))) << token;
    }
    EXPECT_FALSE(light.byName(u"zvNoSuchToken").isValid());
    const auto stops = dark.onboardingGradient();
    EXPECT_DOUBLE_EQ(stops[1].position, 0.35);
    EXPECT_EQ(stops[1].color, dark.zvAccent);
}

// A translucent line as the window draws it: a tall column over a field, which the raster engine
// blends row by row in pieces. The opaque colour `over` gives must be every pixel of it.
TEST(Palette, OverIsTheColourTheWindowsBlendOfATallTranslucentLineGives) {
    const ZVPalette* light = ZVPalette::forScheme(ColorScheme::light);
    const ZVPalette* dark = ZVPalette::forScheme(ColorScheme::dark);
    auto washed = [](QColor c, float alpha) {
        c.setAlphaF(alpha);
        return c;
    };
    struct Case {
        QColor top, below;
    };
    for (const Case& c : {Case{washed(light->zvInkWash(), 0.11f), light->zvNeutralBackground()},
                          Case{washed(dark->zvInkWash(), 0.11f), dark->zvNeutralBackground()},
                          Case{washed(QColor(200, 30, 90), 0.5f), QColor(3, 250, 128)},
                          Case{washed(QColor(255, 255, 255), 0.01f), QColor(0, 0, 0)}}) {
        SCOPED_TRACE(qPrintable(c.top.name(QColor::HexArgb) + QStringLiteral(" over ") + c.below.name()));
        QImage column(3, 700, QImage::Format_ARGB32_Premultiplied);
        column.fill(c.below);
        QPainter painter(&column);
        painter.fillRect(QRectF(1, 0, 1, 700), c.top);
        painter.end();
        const QColor mixed = light->over(c.top, c.below);
        EXPECT_EQ(mixed.alpha(), 255);
        for (int y : {0, 97, 350, 699})
            EXPECT_EQ(column.pixel(1, y), mixed.rgba()) << "row " << y;
        EXPECT_EQ(column.pixel(0, 350), c.below.rgba());
    }
    // An opaque colour covers what lies below; nothing known shows through a translucent field.
    EXPECT_EQ(light->over(QColor(10, 20, 30), QColor(200, 200, 200)), QColor(10, 20, 30));
    EXPECT_FALSE(light->over(washed(Qt::red, 0.5f), washed(Qt::blue, 0.5f)).isValid());
}

TEST(TextStyle, TrackingLineSpacingAndFixedLineHeights) {
    struct Case {
        const char* name;
        ZVTextStyle style;
        double tracking;
        double spacing;
        int fixedLine;
    };
    const ZVTextStyle noticeMessage = ZVTextStyle::body().withSize(14);
    for (const Case& c : {Case{"heroTitle", ZVTextStyle::heroTitle(), -0.792, 0.308, 53},
                          Case{"screenTitle", ZVTextStyle::screenTitle(), -0.558, 0.217, 37},
                          Case{"title", ZVTextStyle::title(), -0.264, 0, 0},
                          Case{"heading", ZVTextStyle::heading(), -0.216, 0, 0},
                          Case{"body", ZVTextStyle::body(), -0.087, 4.4515, 22},
                          Case{"bodyMedium", ZVTextStyle::bodyMedium(), -0.087, 4.4515, 22},
                          Case{"buttonLabel", ZVTextStyle::buttonLabel(), -0.084, 4.298, 21},
                          Case{"note", ZVTextStyle::note(), 0, 3.598, 20},
                          Case{"notice message", noticeMessage, -0.084, 4.298, 21},
                          Case{"keycap", ZVTextStyle::keycap(), 0.125, 0, 0},
                          Case{"overline", ZVTextStyle::overline(), 0.25, 0, 0},
                          Case{"badge", ZVTextStyle::badge(), 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.style.tracking(), c.tracking, 1e-9);
        EXPECT_NEAR(c.style.lineSpacing(), c.spacing, 1e-9);
        EXPECT_EQ(c.style.fixedLineHeight(), c.fixedLine);
    }
    // Line heights between 1 and 1.193 add nothing.
    EXPECT_EQ(ZVTextStyle(14, ZVTextStyle::Regular, 0, 1.1, QStringLiteral("zvTextPrimary")).lineSpacing(),
              0);
    // heading is title at 18; changing title carries over.
    EXPECT_EQ(ZVTextStyle::heading(), ZVTextStyle::title().withSize(18));
}

TEST(TextStyle, FontsAreInterWithMappedWeights) {
    EXPECT_EQ(interfaceFontFamily(), QStringLiteral("Inter"));
    const ZVTextStyle fourteen(14, ZVTextStyle::Regular, 0, 1, QStringLiteral("zvTextPrimary"));
    struct Case {
        int weight;
        QFont::Weight expected;
    };
    for (const Case& c : {Case{ZVTextStyle::Bold, QFont::Bold}, Case{ZVTextStyle::Semibold, QFont::DemiBold},
                          Case{ZVTextStyle::Medium, QFont::Medium}, Case{ZVTextStyle::Light, QFont::Light},
                          Case{ZVTextStyle::Heavy, QFont::Normal}, Case{ZVTextStyle::Thin, QFont::Normal},
                          Case{ZVTextStyle::Black, QFont::Normal}}) {
        EXPECT_EQ(fourteen.font(c.weight).weight(), c.expected) << c.weight;
    }
    const QFont body = ZVTextStyle::body().font();
    EXPECT_EQ(QFontInfo(body).family(), QStringLiteral("Inter"));
    EXPECT_NEAR(QFontInfo(body).pixelSize(), 14.5, 0.5);
    EXPECT_NEAR(body.letterSpacing(), -0.087, 1.0 / 64) << "fonts keep spacing in 1/64 px";
    const QFont mono =
        ZVTextStyle(14, ZVTextStyle::Medium, 0, 1, QStringLiteral("zvTextPrimary"), true).font();
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(mono.weight(), QFont::Medium);
}

// The program adds its own copy of a face of Inter only where the system's Inter lacks that
// weight and slant.
TEST(TextStyle, OnlyTheFacesTheSystemLacksAreAddedFromTheProgramsCopies) {
    const auto files = [](const QList<InterfaceFace>& installed) {
        QStringList names;
        for (const InterfaceFace& face : missingInterfaceFaces(installed))
            names.push_back(QLatin1String(face.file));
        return names;
    };
    EXPECT_EQ(files({}),
              (QStringList{QStringLiteral("Light"), QStringLiteral("Regular"), QStringLiteral("Medium"),
                           QStringLiteral("SemiBold"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                           QStringLiteral("LightItalic"), QStringLiteral("MediumItalic"),
                           QStringLiteral("SemiBoldItalic")}))
        << "no system Inter: all nine";
    QList<InterfaceFace> all;
    for (const int weight : {100, 300, 400, 500, 600, 700, 900})
        for (const bool italic : {false, true})
            all.push_back({weight, italic});
    EXPECT_TRUE(files(all).isEmpty()) << "the package's faces: none";
    EXPECT_EQ(files({{400, false}, {700, false}, {400, true}, {700, true}}),
              (QStringList{QStringLiteral("Light"), QStringLiteral("Medium"), QStringLiteral("SemiBold"),
                           QStringLiteral("LightItalic"), QStringLiteral("MediumItalic"),
                           QStringLiteral("SemiBoldItalic")}))
        << "regular and bold, upright and italic: the other weights";
}

TEST(TextStyle, StyleFontsLoadOneByOneUntilToldToStop) {
    int asked = 0;
    loadTextStyleFonts([&] { return ++asked < 3; });
    EXPECT_EQ(asked, 3) << "the third answer ends the loading";
    int all = 0;
    loadTextStyleFonts([&] { return ++all > 0; });
    EXPECT_GT(all, 3);
    EXPECT_EQ(QFontInfo(ZVTextStyle::heroTitle().font()).family(), QStringLiteral("Inter"));
    EXPECT_TRUE(interfaceFontsLoaded());
}

TEST(IconSet, SixtyThreeNamedIconsEachDrawnInTheGivenColour) {
    ASSERT_EQ(RawCases<ZVIcon>::all.size(), 63u);
    EXPECT_EQ(toRaw(ZVIcon::returnKey), QStringLiteral("zv-return"));
    EXPECT_EQ(toRaw(ZVIcon::arrowUpRight), QStringLiteral("zv-arrow-up-right"));
    EXPECT_EQ(toRaw(ZVIcon::xSquare), QStringLiteral("zv-x-square"));
    EXPECT_EQ(fromRaw<ZVIcon>(u"zv-cursor-text"), ZVIcon::cursorText);
    EXPECT_FALSE(fromRaw<ZVIcon>(u"zv-Check"));
    EXPECT_FALSE(fromRaw<ZVIcon>(u"check"));
    const QColor tint(232, 99, 43);
    for (ZVIcon icon : RawCases<ZVIcon>::all) {
        SCOPED_TRACE(toRaw(icon).toStdString());
        const QImage image = renderIcon(icon, 32, tint);
        ASSERT_FALSE(image.isNull());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (p.alpha() < 250)
                    continue;
                ++drawn;
                EXPECT_EQ(p.rgb(), tint.rgb());
            }
        EXPECT_GT(drawn, 8) << "opaque pixels in the tint";
    }
}

TEST(IconSet, ArtworkThatIsNotSquareIsFittedAndCentred) {
    // The brand symbol is 20 × 16: fitted into 40 × 40 it spans the width and 32 of the height.
    const QImage image = renderTemplate(QStringLiteral(":/zv/artwork/BrandSymbol.svg"), 40, Qt::black);
    ASSERT_FALSE(image.isNull());
    int top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.pixelColor(x, y).alpha() > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(top, 4, 1);
    EXPECT_NEAR(bottom, 35, 1);
}

} // namespace zv::test
