// Button looks and material plans: what a surface is made of for its theme, layer, scheme and
// transparency setting.

#include "components/ButtonStyle.h"
#include "components/Materials.h"

#include <gtest/gtest.h>

namespace zv::test {

TEST(ButtonLook, MetricsBySizeThemeAndVariant) {
    struct Case {
        const char* name;
        ButtonVariant variant;
        ButtonSize size;
        ZVEnv::SurfaceTheme theme;
        bool fullWidth;
        double height, radius, padding, minWidth;
    };
    using V = ButtonVariant;
    using S = ButtonSize;
    for (const Case& c : {
             Case{"warm prominent md", V::prominent, S::md, ZVEnv::Warm, false, 46, 11, 20.8, 95},
             Case{"warm prominent md full width", V::prominent, S::md, ZVEnv::Warm, true, 46, 11, 20.8, 95},
             Case{"warm prominent sm", V::prominent, S::sm, ZVEnv::Warm, false, 39, 11, 18.2, 95},
             Case{"warm prominent xs", V::prominent, S::xs, ZVEnv::Warm, false, 32, 10, 14, 64},
             Case{"warm neutral xs", V::neutral, S::xs, ZVEnv::Warm, false, 32, 10, 14, 64},
             Case{"warm neutral md", V::neutral, S::md, ZVEnv::Warm, false, 46, 11, 16, 96},
             Case{"warm neutral md full width", V::neutral, S::md, ZVEnv::Warm, true, 46, 11, 16, 0},
             Case{"warm neutral cta", V::neutral, S::cta, ZVEnv::Warm, false, 46, 11, 16, 96},
             Case{"neutral theme xs", V::neutral, S::xs, ZVEnv::Neutral, false, 39, 14, 14, 64},
             Case{"neutral theme lg", V::neutral, S::lg, ZVEnv::Neutral, false, 39, 14, 16, 96},
             Case{"neutral theme prominent md", V::prominent, S::md, ZVEnv::Neutral, false, 39, 14, 16, 96},
         }) {
        SCOPED_TRACE(c.name);
        const ZVButtonLook look = buttonLook(c.variant, c.size, c.theme, c.fullWidth, false, false, true);
        EXPECT_EQ(look.height, c.height);
        EXPECT_EQ(look.radius, c.radius);
        EXPECT_NEAR(look.padding, c.padding, 1e-9);
        EXPECT_EQ(look.minWidth, c.minWidth);
    }
}

TEST(ButtonLook, HoverAndEnabledState) {
    using V = ButtonVariant;
    // A disabled neutral button: dimmed, no hover interior even under the pointer.
    const ZVButtonLook disabled =
        buttonLook(V::neutral, ButtonSize::md, ZVEnv::Warm, false, false, true, false);
    EXPECT_EQ(disabled.opacity, 0.55);
    EXPECT_EQ(disabled.hoverInterior, 0);
    EXPECT_EQ(buttonLook(V::neutral, ButtonSize::md, ZVEnv::Warm, false, false, true, true).hoverInterior, 1);
    // The white overlays and the text colour follow the hover flag alone.
    EXPECT_EQ(buttonLook(V::prominent, ButtonSize::md, ZVEnv::Warm, false, false, true, false).whiteOverlay,
              0.12);
    EXPECT_EQ(
        buttonLook(V::dangerFilled, ButtonSize::md, ZVEnv::Warm, false, false, true, false).whiteOverlay,
        0.12);
    EXPECT_EQ(buttonLook(V::text, ButtonSize::md, ZVEnv::Warm, false, false, true, false).foreground,
              QStringLiteral("zvTextPrimary"));
    EXPECT_EQ(buttonLook(V::text, ButtonSize::md, ZVEnv::Warm, false, false, false, true).foreground,
              QStringLiteral("zvTextSecondary"));
    EXPECT_FALSE(buttonLook(V::quiet, ButtonSize::md, ZVEnv::Warm, false, false, true, false).quietPlate);
    EXPECT_TRUE(buttonLook(V::quiet, ButtonSize::md, ZVEnv::Warm, false, false, true, true).quietPlate);
    // Prominent on the neutral theme is the neutral look.
    const ZVButtonLook quietProminent =
        buttonLook(V::prominent, ButtonSize::md, ZVEnv::Neutral, false, false, true, true);
    EXPECT_EQ(quietProminent.surface, ZVButtonLook::ControlSurface);
    EXPECT_EQ(quietProminent.foreground, QStringLiteral("zvTextPrimary"));
    EXPECT_EQ(quietProminent.hoverInterior, 1);
    // Text variants take back most of their padding; flush leading has none at all.
    EXPECT_EQ(buttonLook(V::text, ButtonSize::sm, ZVEnv::Warm, false, false, false, true).outerInset, -8);
    EXPECT_EQ(buttonLook(V::dangerText, ButtonSize::md, ZVEnv::Warm, false, false, false, true).outerInset,
              -10);
    const ZVButtonLook flush = buttonLook(V::text, ButtonSize::md, ZVEnv::Warm, false, true, false, true);
    EXPECT_EQ(flush.padding, 0);
    EXPECT_EQ(flush.outerInset, 0);
}

TEST(MaterialPlan, ThemesLayersAndShadows) {
    const MaterialContext warm;
    MaterialContext neutral;
    neutral.theme = ZVEnv::Neutral;
    const auto control = shadowPreset(Shadow::control, ColorScheme::light);
    const auto pane = shadowPreset(Shadow::pane, ColorScheme::light);

    // Neutral prominent: unhighlighted quiet glass with the control halo, no accent gradient.
    const MaterialPlan quiet = materialPlan(MaterialStyle::prominent, std::nullopt, neutral);
    EXPECT_TRUE(quiet.quietGlass);
    EXPECT_FALSE(quiet.highlighted);
    EXPECT_EQ(quiet.shadows, control);
    // Neutral selected: highlighted (first stop 0.94).
    const MaterialPlan selected = materialPlan(MaterialStyle::selected, std::nullopt, neutral);
    ASSERT_TRUE(selected.highlighted);
    EXPECT_NEAR(selected.layers[1].stops[0].color.alphaF(), 0.94, 0.01);
    // Image glass ignores the theme and has no shadow.
    EXPECT_EQ(materialPlan(MaterialStyle::imageGlass, std::nullopt, neutral),
              materialPlan(MaterialStyle::imageGlass, std::nullopt, warm));
    EXPECT_TRUE(materialPlan(MaterialStyle::imageGlass, std::nullopt, warm).shadows.empty());
    // Overrides: none removes every shadow, pane on control gives the two-layer shadow.
    EXPECT_TRUE(materialPlan(MaterialStyle::pane, Shadow::none, warm).shadows.empty());
    EXPECT_TRUE(materialPlan(MaterialStyle::pane, Shadow::none, neutral).shadows.empty());
    EXPECT_EQ(materialPlan(MaterialStyle::control, Shadow::pane, warm).shadows, pane);
    EXPECT_EQ(pane.size(), 2u);
}

TEST(MaterialPlan, FloatingLayerAndReducedTransparency) {
    // The translucent form, over a backdrop the window system blurs.
    MaterialContext floating;
    floating.layer = ZVEnv::Floating;
    floating.backdropBlur = true;
    MaterialContext window;
    window.backdropBlur = true;
    for (MaterialStyle style : {MaterialStyle::pane, MaterialStyle::control})
        EXPECT_NE(materialPlan(style, std::nullopt, floating), materialPlan(style, std::nullopt, window));
    for (MaterialStyle style : {MaterialStyle::selected, MaterialStyle::prominent, MaterialStyle::keycap,
                                MaterialStyle::floatingPill, MaterialStyle::imageGlassHover})
        EXPECT_EQ(materialPlan(style, std::nullopt, floating), materialPlan(style, std::nullopt, window));

    MaterialContext reduced;
    reduced.reduceTransparency = true;
    reduced.backdropBlur = true;
    for (int s = 0; s <= int(MaterialStyle::imageGlassInset); ++s) {
        for (const MaterialLayer& l : materialPlan(MaterialStyle(s), std::nullopt, reduced).layers)
            EXPECT_FALSE(l.backdrop) << "no blurred backdrop with reduced transparency: " << s;
    }
    for (MaterialStyle style : {MaterialStyle::prominent, MaterialStyle::imageGlass})
        EXPECT_EQ(materialPlan(style, std::nullopt, reduced), materialPlan(style, std::nullopt, window));
    // The keycap keeps its gradient and ring over an opaque base.
    const MaterialPlan keycap = materialPlan(MaterialStyle::keycap, std::nullopt, reduced);
    ASSERT_EQ(keycap.layers.size(), 3u);
    EXPECT_EQ(keycap.layers[0].color, paletteColors(ColorScheme::light).zvGlassOpaque);
    EXPECT_EQ(keycap.layers[1], materialPlan(MaterialStyle::keycap, std::nullopt, window).layers[1]);
}

// Without a blurred backdrop (no desktop here gives one) every surface draws its opaque form: a
// dialog's or panel's pane hides what lies behind it, in the window and floating, light and dark.
TEST(MaterialPlan, WithoutABlurredBackdropSurfacesAreOpaque) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const ZVEnv::GlassLayer layer : {ZVEnv::Window, ZVEnv::Floating}) {
            for (const ZVEnv::SurfaceTheme theme : {ZVEnv::Warm, ZVEnv::Neutral}) {
                MaterialContext plain;
                plain.scheme = scheme;
                plain.layer = layer;
                plain.theme = theme;
                MaterialContext reduced = plain;
                reduced.reduceTransparency = true;
                for (const MaterialStyle style :
                     {MaterialStyle::pane, MaterialStyle::control, MaterialStyle::keycap,
                      MaterialStyle::floatingPill, MaterialStyle::selected}) {
                    const MaterialPlan plan = materialPlan(style, std::nullopt, plain);
                    EXPECT_EQ(plan, materialPlan(style, std::nullopt, reduced)) << int(style);
                    ASSERT_FALSE(plan.layers.empty());
                    EXPECT_FALSE(plan.layers.front().backdrop);
                    EXPECT_EQ(plan.layers.front().color.alpha(), 255) << "an opaque base: " << int(style);
                }
            }
        }
    }
}

TEST(MaterialPlan, DocumentSurfaceAndHoverPlate) {
    const MaterialPlan neutral = documentSurfacePlan(ZVEnv::Neutral, ColorScheme::light);
    EXPECT_EQ(neutral.layers[1].color, paletteColors(ColorScheme::light).zvDocumentEdge);
    EXPECT_EQ(neutral.shadows.size(), 1u);
    EXPECT_EQ(documentSurfacePlan(ZVEnv::Warm, ColorScheme::light).shadows,
              shadowPreset(Shadow::pane, ColorScheme::light));
    // An unemphasised plate has a fully transparent tint.
    const MaterialPlan plain = hoverPlatePlan(false, ColorScheme::light);
    EXPECT_EQ(plain.layers[1].stops[0].color.alpha(), 0);
    EXPECT_NEAR(hoverPlatePlan(true, ColorScheme::light).layers[1].stops[0].color.alphaF(), 0.26, 0.01);
}

} // namespace zv::test
