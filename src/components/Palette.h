#pragma once
// The palette: every shared colour of the windows, panels and controls under its token name.
// Asset colours have a light and a dark value (our own table); the computed colours are fixed
// sRGB values, the same in both schemes. Views name tokens, never colour values.

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace zv {

enum class ColorScheme { light, dark };

struct GradientStop {
    double position;
    QColor color;
    bool operator==(const GradientStop&) const = default;
};

struct PaletteColors {
    // Asset colours.
    QColor zvAppBackground, zvTextPrimary, zvTextSecondary, zvTextPlaceholder, zvAccent, zvAccentTop,
        zvDanger, zvInkWash, zvShadowInk, zvGlassFill, zvGlassFillStrong, zvGlassHover, zvGlassHighlight,
        zvGlassRing, zvGlassOpaque, zvFloatingBacking, zvFieldPeach, zvFieldApricot, zvFieldFoot, zvMeterInk;
    QColor zvNeutralBackground, zvWindowBackground, zvSidebarColumn, zvDocumentBackground, zvDocumentEdge,
        zvButtonHoverInterior, zvBadgeBackground, zvBadgeText, zvControlAccent, zvSelectionAccent;
    // Stops of the onboarding gradient only.
    QColor zvOnboardingApricot, zvOnboardingCoral, zvOnboardingViolet, zvOnboardingPlum;
    // Computed colours.
    QColor zvTooltipFill, zvErrorRed, zvWarningAmber, zvStatusGreen, zvStatusGrey, zvChipText, zvChipFill,
        zvHeroNavy, zvReadyGreen;

    // Leading to trailing: apricot, the accent at 0.35, coral, violet, plum.
    std::array<GradientStop, 5> onboardingGradient() const;
    // A token by its name ("zvAccent"); invalid for an unknown name.
    QColor byName(QStringView token) const;
};

const PaletteColors& paletteColors(ColorScheme scheme);

// The palette of one scheme for QML: ZVEnv.palette.zvTextPrimary.
class ZVPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the palette of a scheme comes from ZVEnv.palette")
    Q_PROPERTY(QColor zvAppBackground READ zvAppBackground CONSTANT FINAL)
    Q_PROPERTY(QColor zvTextPrimary READ zvTextPrimary CONSTANT FINAL)
    Q_PROPERTY(QColor zvTextSecondary READ zvTextSecondary CONSTANT FINAL)
    Q_PROPERTY(QColor zvTextPlaceholder READ zvTextPlaceholder CONSTANT FINAL)
    Q_PROPERTY(QColor zvAccent READ zvAccent CONSTANT FINAL)
    Q_PROPERTY(QColor zvAccentTop READ zvAccentTop CONSTANT FINAL)
    Q_PROPERTY(QColor zvDanger READ zvDanger CONSTANT FINAL)
    Q_PROPERTY(QColor zvInkWash READ zvInkWash CONSTANT FINAL)
    Q_PROPERTY(QColor zvShadowInk READ zvShadowInk CONSTANT FINAL)
    Q_PROPERTY(QColor zvGlassFill READ zvGlassFill CONSTANT FINAL)
    Q_PROPERTY(QColor zvGlassFillStrong READ zvGlassFillStrong CONSTANT FINAL)
    Q_PROPERTY(QColor zvGlassHover READ zvGlassHover CONSTANT FINAL)
    Q_PROPERTY(QColor zvGlassHighlight READ zvGlassHighlight CONSTANT FINAL)
    Q_PROPERTY(QColor zvGlassRing READ zvGlassRing CONSTANT FINAL)
    Q_PROPERTY(QColor zvGlassOpaque READ zvGlassOpaque CONSTANT FINAL)
    Q_PROPERTY(QColor zvFloatingBacking READ zvFloatingBacking CONSTANT FINAL)
    Q_PROPERTY(QColor zvFieldPeach READ zvFieldPeach CONSTANT FINAL)
    Q_PROPERTY(QColor zvFieldApricot READ zvFieldApricot CONSTANT FINAL)
    Q_PROPERTY(QColor zvFieldFoot READ zvFieldFoot CONSTANT FINAL)
    Q_PROPERTY(QColor zvMeterInk READ zvMeterInk CONSTANT FINAL)
    Q_PROPERTY(QColor zvNeutralBackground READ zvNeutralBackground CONSTANT FINAL)
    Q_PROPERTY(QColor zvWindowBackground READ zvWindowBackground CONSTANT FINAL)
    Q_PROPERTY(QColor zvSidebarColumn READ zvSidebarColumn CONSTANT FINAL)
    Q_PROPERTY(QColor zvDocumentBackground READ zvDocumentBackground CONSTANT FINAL)
    Q_PROPERTY(QColor zvDocumentEdge READ zvDocumentEdge CONSTANT FINAL)
    Q_PROPERTY(QColor zvButtonHoverInterior READ zvButtonHoverInterior CONSTANT FINAL)
    Q_PROPERTY(QColor zvBadgeBackground READ zvBadgeBackground CONSTANT FINAL)
    Q_PROPERTY(QColor zvBadgeText READ zvBadgeText CONSTANT FINAL)
    Q_PROPERTY(QColor zvControlAccent READ zvControlAccent CONSTANT FINAL)
    Q_PROPERTY(QColor zvSelectionAccent READ zvSelectionAccent CONSTANT FINAL)
    Q_PROPERTY(QColor zvTooltipFill READ zvTooltipFill CONSTANT FINAL)
    Q_PROPERTY(QColor zvErrorRed READ zvErrorRed CONSTANT FINAL)
    Q_PROPERTY(QColor zvWarningAmber READ zvWarningAmber CONSTANT FINAL)
    Q_PROPERTY(QColor zvStatusGreen READ zvStatusGreen CONSTANT FINAL)
    Q_PROPERTY(QColor zvStatusGrey READ zvStatusGrey CONSTANT FINAL)
    Q_PROPERTY(QColor zvChipText READ zvChipText CONSTANT FINAL)
    Q_PROPERTY(QColor zvChipFill READ zvChipFill CONSTANT FINAL)
    Q_PROPERTY(QColor zvHeroNavy READ zvHeroNavy CONSTANT FINAL)
    Q_PROPERTY(QColor zvReadyGreen READ zvReadyGreen CONSTANT FINAL)
    Q_PROPERTY(bool dark READ dark CONSTANT FINAL)
    // [{position, color}, …] of the onboarding gradient.
    Q_PROPERTY(QVariantList zvOnboardingGradient READ zvOnboardingGradient CONSTANT FINAL)

public:
    QColor zvAppBackground() const { return colors_.zvAppBackground; }
    QColor zvTextPrimary() const { return colors_.zvTextPrimary; }
    QColor zvTextSecondary() const { return colors_.zvTextSecondary; }
    QColor zvTextPlaceholder() const { return colors_.zvTextPlaceholder; }
    QColor zvAccent() const { return colors_.zvAccent; }
    QColor zvAccentTop() const { return colors_.zvAccentTop; }
    QColor zvDanger() const { return colors_.zvDanger; }
    QColor zvInkWash() const { return colors_.zvInkWash; }
    QColor zvShadowInk() const { return colors_.zvShadowInk; }
    QColor zvGlassFill() const { return colors_.zvGlassFill; }
    QColor zvGlassFillStrong() const { return colors_.zvGlassFillStrong; }
    QColor zvGlassHover() const { return colors_.zvGlassHover; }
    QColor zvGlassHighlight() const { return colors_.zvGlassHighlight; }
    QColor zvGlassRing() const { return colors_.zvGlassRing; }
    QColor zvGlassOpaque() const { return colors_.zvGlassOpaque; }
    QColor zvFloatingBacking() const { return colors_.zvFloatingBacking; }
    QColor zvFieldPeach() const { return colors_.zvFieldPeach; }
    QColor zvFieldApricot() const { return colors_.zvFieldApricot; }
    QColor zvFieldFoot() const { return colors_.zvFieldFoot; }
    QColor zvMeterInk() const { return colors_.zvMeterInk; }
    QColor zvNeutralBackground() const { return colors_.zvNeutralBackground; }
    QColor zvWindowBackground() const { return colors_.zvWindowBackground; }
    QColor zvSidebarColumn() const { return colors_.zvSidebarColumn; }
    QColor zvDocumentBackground() const { return colors_.zvDocumentBackground; }
    QColor zvDocumentEdge() const { return colors_.zvDocumentEdge; }
    QColor zvButtonHoverInterior() const { return colors_.zvButtonHoverInterior; }
    QColor zvBadgeBackground() const { return colors_.zvBadgeBackground; }
    QColor zvBadgeText() const { return colors_.zvBadgeText; }
    QColor zvControlAccent() const { return colors_.zvControlAccent; }
    QColor zvSelectionAccent() const { return colors_.zvSelectionAccent; }
    QColor zvTooltipFill() const { return colors_.zvTooltipFill; }
    QColor zvErrorRed() const { return colors_.zvErrorRed; }
    QColor zvWarningAmber() const { return colors_.zvWarningAmber; }
    QColor zvStatusGreen() const { return colors_.zvStatusGreen; }
    QColor zvStatusGrey() const { return colors_.zvStatusGrey; }
    QColor zvChipText() const { return colors_.zvChipText; }
    QColor zvChipFill() const { return colors_.zvChipFill; }
    QColor zvHeroNavy() const { return colors_.zvHeroNavy; }
    QColor zvReadyGreen() const { return colors_.zvReadyGreen; }

    static ZVPalette* forScheme(ColorScheme scheme);

    bool dark() const { return scheme_ == ColorScheme::dark; }
    QVariantList zvOnboardingGradient() const;
    const PaletteColors& colors() const { return colors_; }
    // A token by name, for styles that carry their colour as a token name.
    Q_INVOKABLE QColor color(const QString& token) const;
    // A token's colour at the opacity `alpha` (what `Qt.rgba(c.r, c.g, c.b, alpha)` gives), in a
    // form the QML compiler turns into native code.
    Q_INVOKABLE QColor withAlpha(const QString& token, double alpha) const;
    // `top` laid over the opaque `below` as the window's raster painter blends it, to the last
    // bit: a translucent line over a known field can be filled with this colour instead.
    Q_INVOKABLE QColor over(const QColor& top, const QColor& below) const;

private:
    explicit ZVPalette(ColorScheme scheme);
    ColorScheme scheme_;
    const PaletteColors& colors_;
};

} // namespace zv
