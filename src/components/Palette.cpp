#include "components/Palette.h"

#include <QHash>
#include <QImage>
#include <QJSEngine>
#include <QPainter>

namespace zv {

namespace detail_Palette {

QColor rgba(int r, int g, int b, double a = 1.0) {
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}

QColor hex(const char* text) {
    return QColor(QLatin1String(text));
}

void setComputed(PaletteColors& p) {
    p.zvTooltipFill = QColor::fromRgb(26, 28, 33);
    p.zvErrorRed = QColor::fromRgb(200, 68, 59);
    p.zvWarningAmber = QColor::fromRgb(199, 122, 26);
    // Plain fractions, not multiples of 1/255.
    p.zvStatusGreen = QColor::fromRgbF(0.2f, 0.78f, 0.37f);
    p.zvStatusGrey = QColor::fromRgb(140, 139, 133);
    p.zvChipText = QColor::fromRgb(255, 122, 51);
    p.zvChipFill = QColor::fromRgb(42, 46, 55);
    p.zvHeroNavy = QColor::fromRgb(14, 20, 40);
    p.zvReadyGreen = QColor::fromRgb(61, 209, 122);
}

PaletteColors makeLight() {
    PaletteColors p;
    p.zvAppBackground = hex("#fbf8f4");
    p.zvTextPrimary = hex("#1f1d1a");
    p.zvTextSecondary = hex("#6b665f");
    p.zvTextPlaceholder = hex("#a39e96");
    p.zvAccent = hex("#e8632b");
    p.zvAccentTop = hex("#f08a4b");
    p.zvDanger = hex("#c8443b");
    p.zvInkWash = hex("#1f1d1a");
    p.zvShadowInk = hex("#3a2a1a");
    p.zvGlassFill = rgba(255, 255, 255, 0.55);
    p.zvGlassFillStrong = rgba(255, 255, 255, 0.88);
    p.zvGlassHover = rgba(255, 255, 255, 0.7);
    p.zvGlassHighlight = rgba(255, 255, 255, 0.92);
    p.zvGlassRing = rgba(31, 29, 26, 0.11);
    p.zvGlassOpaque = hex("#f4efe8");
    p.zvFloatingBacking = rgba(251, 248, 244, 0.8);
    p.zvFieldPeach = hex("#ffd9c2");
    p.zvFieldApricot = hex("#ffc89a");
    p.zvFieldFoot = hex("#f9e3d0");
    p.zvMeterInk = hex("#e8632b");
    p.zvNeutralBackground = hex("#f6f5f3");
    p.zvWindowBackground = hex("#f7f4f0");
    p.zvSidebarColumn = hex("#f1ede7");
    p.zvDocumentBackground = hex("#ffffff");
    p.zvDocumentEdge = rgba(0, 0, 0, 0.08);
    p.zvButtonHoverInterior = rgba(31, 29, 26, 0.05);
    p.zvBadgeBackground = hex("#f1e6dc");
    p.zvBadgeText = hex("#7a4a2e");
    p.zvControlAccent = hex("#e8632b");
    p.zvSelectionAccent = hex("#e8632b");
    p.zvOnboardingApricot = hex("#ffb37a");
    p.zvOnboardingCoral = hex("#ff7a66");
    p.zvOnboardingViolet = hex("#9b6bff");
    p.zvOnboardingPlum = hex("#5b3a8c");
    setComputed(p);
    return p;
}

PaletteColors makeDark() {
    PaletteColors p;
    p.zvAppBackground = hex("#1c1b1a");
    p.zvTextPrimary = hex("#f2efea");
    p.zvTextSecondary = hex("#a9a39a");
    p.zvTextPlaceholder = hex("#77716a");
    p.zvAccent = hex("#f07a45");
    p.zvAccentTop = hex("#f59a66");
    p.zvDanger = hex("#e5625a");
    p.zvInkWash = hex("#f2efea");
    p.zvShadowInk = hex("#000000");
    p.zvGlassFill = rgba(255, 255, 255, 0.06);
    p.zvGlassFillStrong = rgba(255, 255, 255, 0.13);
    p.zvGlassHover = rgba(255, 255, 255, 0.09);
    p.zvGlassHighlight = rgba(255, 255, 255, 0.18);
    p.zvGlassRing = rgba(255, 255, 255, 0.1);
    p.zvGlassOpaque = hex("#2a2826");
    p.zvFloatingBacking = rgba(28, 27, 26, 0.82);
    p.zvFieldPeach = hex("#4a2e22");
    p.zvFieldApricot = hex("#52331f");
    p.zvFieldFoot = hex("#3a2a20");
    p.zvMeterInk = hex("#f07a45");
    p.zvNeutralBackground = hex("#1e1e1d");
    p.zvWindowBackground = hex("#1c1b1a");
    p.zvSidebarColumn = hex("#232120");
    p.zvDocumentBackground = hex("#262523");
    p.zvDocumentEdge = rgba(255, 255, 255, 0.08);
    p.zvButtonHoverInterior = rgba(255, 255, 255, 0.07);
    p.zvBadgeBackground = hex("#3a302a");
    p.zvBadgeText = hex("#e9c3a8");
    p.zvControlAccent = hex("#f07a45");
    p.zvSelectionAccent = hex("#f07a45");
    p.zvOnboardingApricot = hex("#c97a45");
    p.zvOnboardingCoral = hex("#c9584a");
    p.zvOnboardingViolet = hex("#7a52cc");
    p.zvOnboardingPlum = hex("#46306e");
    setComputed(p);
    return p;
}

} // namespace detail_Palette

const PaletteColors& paletteColors(ColorScheme scheme) {
    static const PaletteColors light = detail_Palette::makeLight();
    static const PaletteColors dark = detail_Palette::makeDark();
    return scheme == ColorScheme::dark ? dark : light;
}

std::array<GradientStop, 5> PaletteColors::onboardingGradient() const {
    return {GradientStop{0.0, zvOnboardingApricot}, GradientStop{0.35, zvAccent},
            GradientStop{0.62, zvOnboardingCoral}, GradientStop{0.88, zvOnboardingViolet},
            GradientStop{1.0, zvOnboardingPlum}};
}

QColor PaletteColors::byName(QStringView token) const {
    static const std::pair<const char16_t*, QColor PaletteColors::*> table[] = {
        {u"zvAppBackground", &PaletteColors::zvAppBackground},
        {u"zvTextPrimary", &PaletteColors::zvTextPrimary},
        {u"zvTextSecondary", &PaletteColors::zvTextSecondary},
        {u"zvTextPlaceholder", &PaletteColors::zvTextPlaceholder},
        {u"zvAccent", &PaletteColors::zvAccent},
        {u"zvAccentTop", &PaletteColors::zvAccentTop},
        {u"zvDanger", &PaletteColors::zvDanger},
        {u"zvInkWash", &PaletteColors::zvInkWash},
        {u"zvShadowInk", &PaletteColors::zvShadowInk},
        {u"zvGlassFill", &PaletteColors::zvGlassFill},
        {u"zvGlassFillStrong", &PaletteColors::zvGlassFillStrong},
        {u"zvGlassHover", &PaletteColors::zvGlassHover},
        {u"zvGlassHighlight", &PaletteColors::zvGlassHighlight},
        {u"zvGlassRing", &PaletteColors::zvGlassRing},
        {u"zvGlassOpaque", &PaletteColors::zvGlassOpaque},
        {u"zvFloatingBacking", &PaletteColors::zvFloatingBacking},
        {u"zvFieldPeach", &PaletteColors::zvFieldPeach},
        {u"zvFieldApricot", &PaletteColors::zvFieldApricot},
        {u"zvFieldFoot", &PaletteColors::zvFieldFoot},
        {u"zvMeterInk", &PaletteColors::zvMeterInk},
        {u"zvNeutralBackground", &PaletteColors::zvNeutralBackground},
        {u"zvWindowBackground", &PaletteColors::zvWindowBackground},
        {u"zvSidebarColumn", &PaletteColors::zvSidebarColumn},
        {u"zvDocumentBackground", &PaletteColors::zvDocumentBackground},
        {u"zvDocumentEdge", &PaletteColors::zvDocumentEdge},
        {u"zvButtonHoverInterior", &PaletteColors::zvButtonHoverInterior},
        {u"zvBadgeBackground", &PaletteColors::zvBadgeBackground},
        {u"zvBadgeText", &PaletteColors::zvBadgeText},
        {u"zvControlAccent", &PaletteColors::zvControlAccent},
        {u"zvSelectionAccent", &PaletteColors::zvSelectionAccent},
        {u"zvTooltipFill", &PaletteColors::zvTooltipFill},
        {u"zvErrorRed", &PaletteColors::zvErrorRed},
        {u"zvWarningAmber", &PaletteColors::zvWarningAmber},
        {u"zvStatusGreen", &PaletteColors::zvStatusGreen},
        {u"zvStatusGrey", &PaletteColors::zvStatusGrey},
        {u"zvChipText", &PaletteColors::zvChipText},
        {u"zvChipFill", &PaletteColors::zvChipFill},
        {u"zvHeroNavy", &PaletteColors::zvHeroNavy},
        {u"zvReadyGreen", &PaletteColors::zvReadyGreen},
    };
    for (const auto& [name, member] : table)
        if (token == QStringView(name))
            return this->*member;
    return {};
}

ZVPalette::ZVPalette(ColorScheme scheme) : scheme_(scheme), colors_(paletteColors(scheme)) {}

ZVPalette* ZVPalette::forScheme(ColorScheme scheme) {
    // Two shared instances for the whole run; QML never owns them.
    static ZVPalette* light = [] {
        auto* p = new ZVPalette(ColorScheme::light);
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    static ZVPalette* dark = [] {
        auto* p = new ZVPalette(ColorScheme::dark);
        QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
        return p;
    }();
    return scheme == ColorScheme::dark ? dark : light;
}

QVariantList ZVPalette::zvOnboardingGradient() const {
    QVariantList stops;
    for (const GradientStop& s : colors_.onboardingGradient())
        stops.push_back(
            QVariantMap{{QStringLiteral("position"), s.position}, {QStringLiteral("color"), s.color}});
    return stops;
}

QColor ZVPalette::color(const QString& token) const {
    if (token == u"white")
        return QColor(Qt::white);
    if (token == u"black")
        return QColor(Qt::black);
    return colors_.byName(token);
}

QColor ZVPalette::withAlpha(const QString& token, double alpha) const {
    QColor c = color(token);
    c.setAlphaF(float(alpha));
    return c;
}

QColor ZVPalette::over(const QColor& top, const QColor& below) const {
    if (top.alpha() == 255 || below.alpha() != 255)
        return top.alpha() == 255 ? top : QColor();
    // A window asks for the same few pairs each time it is made (main thread only, as QML is).
    static QHash<std::pair<quint64, quint64>, QColor> blended;
    const std::pair<quint64, quint64> key{top.rgba64(), below.rgba64()};
    if (const auto found = blended.constFind(key); found != blended.constEnd())
        return *found;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(below);
    QPainter painter(&pixel);
    painter.fillRect(QRect(0, 0, 1, 1), top);
    painter.end();
    if (blended.size() >= 64)
        blended.clear();
    return *blended.insert(key, pixel.pixelColor(0, 0));
}

} // namespace zv
