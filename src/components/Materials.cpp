#include "components/Materials.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_Materials {

QColor alpha(QColor c, double opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

MaterialLayer fill(QColor color) {
    return {MaterialLayer::Kind::fill, 0, 0, color, {}, {0.5, 0}, {0.5, 1}, 0, false};
}

MaterialLayer ring(QColor color, double width = 1) {
    MaterialLayer l = fill(color);
    l.kind = MaterialLayer::Kind::ring;
    l.width = width;
    return l;
}

// The platform's thinnest blurred backdrop has no counterpart here; a translucent fill of the
// app background stands in for it.
MaterialLayer backdrop(const PaletteColors& p) {
    MaterialLayer l = fill(alpha(p.zvAppBackground, 0.55));
    l.backdrop = true;
    return l;
}

// A vertical gradient from `top` at the top to `to` at `toLocation`.
MaterialLayer vertical(MaterialLayer l, QColor top, QColor to, double toLocation = 1.0) {
    l.stops = {GradientStop{0, top}, GradientStop{toLocation, to}};
    l.start = {0.5, 0};
    l.end = {0.5, 1};
    return l;
}

// A ring painted with a gradient from `top` at the top to clear at the centre.
MaterialLayer rim(QColor top, double inset = 0) {
    MaterialLayer l = vertical(ring(top), top, alpha(top, 0), 0.5);
    l.inset = inset;
    return l;
}

std::vector<MaterialLayer> surfaceLayers(MaterialStyle style, const MaterialContext& c) {
    const PaletteColors& p = paletteColors(c.scheme);
    const bool reduced = c.reduceTransparency || !c.backdropBlur;
    const bool dark = c.scheme == ColorScheme::dark;
    const QColor white = Qt::white;
    switch (style) {
    case MaterialStyle::pane:
    case MaterialStyle::control:
        if (reduced)
            return {fill(p.zvGlassOpaque), ring(p.zvGlassRing)};
        return {backdrop(p), fill(c.layer == ZVEnv::Floating ? p.zvFloatingBacking : QColor(Qt::transparent)),
                fill(p.zvGlassFill), ring(p.zvGlassRing), rim(p.zvGlassHighlight)};
    case MaterialStyle::selected:
        return {fill(reduced ? p.zvGlassOpaque : p.zvGlassFillStrong), ring(p.zvGlassRing)};
    case MaterialStyle::prominent: {
        // Always drawn in the light scheme.
        const PaletteColors& light = paletteColors(ColorScheme::light);
        MaterialLayer body = vertical(fill({}), light.zvAccentTop, light.zvAccent);
        return {body, rim(alpha(white, 0.35))};
    }
    case MaterialStyle::keycap:
        return {reduced ? fill(p.zvGlassOpaque) : backdrop(p),
                vertical(fill({}), p.zvGlassHighlight, p.zvGlassFill), ring(p.zvGlassRing)};
    case MaterialStyle::floatingPill:
        if (reduced)
            return {fill(p.zvGlassOpaque), ring(alpha(p.zvInkWash, dark ? 0.16 : 0.14))};
        return {backdrop(p), fill(dark ? p.zvFloatingBacking : alpha(p.zvAppBackground, 0.84)),
                dark ? vertical(fill({}), p.zvGlassFill, alpha(p.zvGlassFill, 0.5))
                     : vertical(fill({}), alpha(p.zvGlassHighlight, 0.55), alpha(p.zvGlassFill, 0.25)),
                rim(p.zvGlassHighlight, 1), ring(alpha(p.zvInkWash, dark ? 0.14 : 0.13))};
    case MaterialStyle::imageGlass:
    case MaterialStyle::imageGlassHover:
    case MaterialStyle::imageGlassInset: {
        const double f = style == MaterialStyle::imageGlass        ? 0.15
                         : style == MaterialStyle::imageGlassHover ? 0.24
                                                                   : 0.09;
        const double r = style == MaterialStyle::imageGlassInset ? 0.14 : 0.28;
        const double h = style == MaterialStyle::imageGlassInset ? 0.0 : 0.44;
        return {fill(alpha(white, f)), ring(alpha(white, r)), rim(alpha(white, h))};
    }
    }
    return {};
}

std::vector<MaterialLayer> quietGlassLayers(bool highlighted, const MaterialContext& c) {
    const PaletteColors& p = paletteColors(c.scheme);
    const bool dark = c.scheme == ColorScheme::dark;
    MaterialLayer base = c.reduceTransparency || !c.backdropBlur ? fill(p.zvDocumentBackground) : backdrop(p);
    MaterialLayer wash = fill({});
    const double o0 = highlighted ? 0.94 : 0.86, o1 = highlighted ? 0.77 : 0.64,
                 o2 = highlighted ? 0.64 : 0.48;
    wash.stops = {GradientStop{0, alpha(p.zvDocumentBackground, o0)},
                  GradientStop{0.42, alpha(p.zvDocumentBackground, o1)},
                  GradientStop{1.0, alpha(p.zvDocumentBackground, o2)}};
    // The top highlight: a soft 3-point ring that fades out by 0.48 of the height.
    const QColor highlight = alpha(p.zvGlassHighlight, dark ? 0.20 : 0.61);
    MaterialLayer top = vertical(ring(highlight, 3), highlight, alpha(highlight, 0), 0.48);
    top.blur = 1.8;
    return {base, wash, top, ring(alpha(p.zvInkWash, 0.055), 0.5)};
}

bool isImageGlass(MaterialStyle style) {
    return style == MaterialStyle::imageGlass || style == MaterialStyle::imageGlassHover ||
           style == MaterialStyle::imageGlassInset;
}

} // namespace detail_Materials

Shadow defaultShadow(MaterialStyle style) {
    switch (style) {
    case MaterialStyle::pane:
        return Shadow::pane;
    case MaterialStyle::control:
        return Shadow::control;
    case MaterialStyle::selected:
        return Shadow::selected;
    case MaterialStyle::prominent:
        return Shadow::prominent;
    case MaterialStyle::keycap:
        return Shadow::keycap;
    case MaterialStyle::floatingPill:
        return Shadow::floatingPill;
    case MaterialStyle::imageGlass:
    case MaterialStyle::imageGlassHover:
    case MaterialStyle::imageGlassInset:
        return Shadow::none;
    }
    return Shadow::none;
}

std::vector<ShadowLayer> shadowPreset(Shadow shadow, ColorScheme scheme) {
    using detail_Materials::alpha;
    const PaletteColors& p = paletteColors(scheme);
    const QColor ink = p.zvShadowInk;
    switch (shadow) {
    case Shadow::pane:
        return {{alpha(ink, 0.05), 1, {0, 1}}, {alpha(ink, 0.10), 12, {0, 8}}};
    case Shadow::control:
    case Shadow::selected:
    case Shadow::keycap:
    case Shadow::prominent:
        return {{alpha(QColor(Qt::black), 0.45), 0.45, {0, 0}}};
    case Shadow::hover:
        return {{alpha(ink, 0.06), 1, {0, 1}}, {alpha(ink, 0.06), 6, {0, 4}}};
    case Shadow::floatingPill:
        if (scheme == ColorScheme::dark)
            return {{alpha(ink, 0.34), 2, {0, 1}}, {alpha(ink, 0.44), 10, {0, 6}}};
        return {{alpha(ink, 0.09), 1.5, {0, 1}}, {alpha(ink, 0.15), 10, {0, 6}}};
    case Shadow::none:
        return {};
    }
    return {};
}

MaterialContext materialContext(const ZVEnv* env) {
    MaterialContext context;
    if (env) {
        context.theme = env->surfaceTheme();
        context.layer = env->glassLayer();
        context.scheme = env->scheme();
        context.reduceTransparency = env->reduceTransparency();
    }
    return context;
}

MaterialPlan materialPlan(MaterialStyle style, std::optional<Shadow> shadowOverride,
                          const MaterialContext& context) {
    MaterialPlan plan;
    if (context.theme == ZVEnv::Warm || detail_Materials::isImageGlass(style)) {
        plan.layers = detail_Materials::surfaceLayers(style, context);
        plan.shadows = shadowPreset(shadowOverride.value_or(defaultShadow(style)), context.scheme);
    } else {
        plan.quietGlass = true;
        plan.highlighted = style == MaterialStyle::selected;
        plan.layers = detail_Materials::quietGlassLayers(plan.highlighted, context);
        plan.shadows = shadowPreset(shadowOverride.value_or(Shadow::control), context.scheme);
    }
    return plan;
}

MaterialPlan hoverPlatePlan(bool emphasized, ColorScheme scheme) {
    using namespace detail_Materials;
    const PaletteColors& p = paletteColors(scheme);
    MaterialLayer tint = fill({});
    tint.start = {0, 0};
    tint.end = {1, 1};
    tint.stops = {GradientStop{0, alpha(p.zvAccent, emphasized ? 0.26 : 0)},
                  GradientStop{1, alpha(p.zvAccent, emphasized ? 0.12 : 0)}};
    MaterialPlan plan;
    plan.layers = {fill(p.zvGlassHover), tint, ring(p.zvGlassRing)};
    plan.shadows = shadowPreset(Shadow::hover, scheme);
    return plan;
}

MaterialPlan documentSurfacePlan(ZVEnv::SurfaceTheme theme, ColorScheme scheme) {
    using namespace detail_Materials;
    const PaletteColors& p = paletteColors(scheme);
    MaterialPlan plan;
    if (theme == ZVEnv::Neutral) {
        plan.layers = {fill(p.zvDocumentBackground), ring(p.zvDocumentEdge)};
        plan.shadows = {{alpha(QColor(Qt::black), 0.055), 5, {0, 1}}};
    } else {
        plan.layers = {fill(p.zvAppBackground), ring(alpha(p.zvInkWash, 0.08))};
        plan.shadows = shadowPreset(Shadow::pane, scheme);
    }
    return plan;
}

double shadowExtent(const std::vector<ShadowLayer>& shadows) {
    double extent = 0;
    for (const ShadowLayer& s : shadows)
        extent = std::max(extent, s.radius + std::max(std::abs(s.offset.x()), std::abs(s.offset.y())) + 1);
    return std::ceil(extent);
}

void paintMaterial(QPainter& painter, const QRectF& shape, double radius, const MaterialPlan& plan) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    auto roundedPath = [](const QRectF& r, double rad) {
        QPainterPath path;
        const double clamped = std::clamp(rad, 0.0, std::min(r.width(), r.height()) / 2);
        path.addRoundedRect(r, clamped, clamped);
        return path;
    };
    // Shadows: a stack of widening, fading outlines approximates each blur; the shape itself
    // is cut out so a translucent surface does not show its own shadow through it.
    const QPainterPath shapePath = roundedPath(shape, radius);
    for (const ShadowLayer& s : plan.shadows) {
        if (s.color.alpha() == 0)
            continue;
        QPainterPath outside;
        outside.addRect(shape.adjusted(-s.radius - 40, -s.radius - 40, s.radius + 40, s.radius + 40));
        painter.save();
        painter.setClipPath(outside.subtracted(shapePath));
        const int steps = std::max(1, int(std::ceil(s.radius * 1.5)));
        QColor c = s.color;
        for (int i = steps; i >= 1; --i) {
            const double grow = s.radius * (double(i) / steps);
            // Gaussian-like falloff: the outer outlines are faint.
            const double weight = 1.0 / steps * (1.6 - double(i) / steps);
            c.setAlphaF(float(std::clamp(s.color.alphaF() * weight * 1.4, 0.0, 1.0)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawPath(
                roundedPath(shape.translated(s.offset).adjusted(-grow, -grow, grow, grow), radius + grow));
        }
        if (s.radius < 1) {
            c = s.color;
            c.setAlphaF(float(s.color.alphaF() * 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(c, 1));
            painter.drawPath(
                roundedPath(shape.translated(s.offset).adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5));
        }
        painter.restore();
    }
    for (const MaterialLayer& l : plan.layers) {
        const QRectF r = shape.adjusted(l.inset, l.inset, -l.inset, -l.inset);
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        QBrush brush;
        if (!l.stops.empty()) {
            QLinearGradient g(r.left() + l.start.x() * r.width(), r.top() + l.start.y() * r.height(),
                              r.left() + l.end.x() * r.width(), r.top() + l.end.y() * r.height());
            for (const GradientStop& s : l.stops)
                g.setColorAt(s.position, s.color);
            brush = QBrush(g);
        } else {
            if (l.color.alpha() == 0)
                continue;
            brush = QBrush(l.color);
        }
        if (l.kind == MaterialLayer::Kind::fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.drawPath(roundedPath(r, radius - l.inset));
        } else {
            const double half = l.width / 2;
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(brush, l.width + l.blur * 0.5));
            painter.drawPath(roundedPath(r.adjusted(half, half, -half, -half), radius - l.inset - half));
        }
    }
    painter.restore();
}

} // namespace zv
