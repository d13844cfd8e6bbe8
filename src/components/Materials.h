#pragma once
// Materials and shadows as data: a material plan lists the layers of a surface from bottom to
// top and the shadows under it, resolved to colours for one theme, glass layer, scheme and
// transparency setting. The painted items draw plans; tests read them.

#include "components/Env.h"
#include "components/Palette.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace zv {

enum class MaterialStyle {
    pane,
    control,
    selected,
    prominent,
    keycap,
    floatingPill,
    imageGlass,
    imageGlassHover,
    imageGlassInset
};
enum class Shadow { pane, control, selected, keycap, prominent, hover, floatingPill, none };

Shadow defaultShadow(MaterialStyle style);

// One layer: the shape (inset by `inset`) filled, or a ring of `width` lying inside it. The
// paint is `color`, or a linear gradient between two unit points of the bounds when `stops` is
// not empty. `backdrop` marks the translucent stand-in for the desktop's blurred backdrop.
struct MaterialLayer {
    enum class Kind { fill, ring };
    Kind kind = Kind::fill;
    double width = 0;
    double inset = 0;
    QColor color;
    std::vector<GradientStop> stops;
    QPointF start{0.5, 0};
    QPointF end{0.5, 1};
    double blur = 0;
    bool backdrop = false;
    bool operator==(const MaterialLayer&) const = default;
};

struct ShadowLayer {
    QColor color;
    double radius = 0;
    QPointF offset;
    bool operator==(const ShadowLayer&) const = default;
};

struct MaterialPlan {
    std::vector<MaterialLayer> layers;
    std::vector<ShadowLayer> shadows;
    // The neutral look's quiet glass (and whether it is the highlighted kind).
    bool quietGlass = false;
    bool highlighted = false;
    bool operator==(const MaterialPlan&) const = default;
};

struct MaterialContext {
    ZVEnv::SurfaceTheme theme = ZVEnv::Warm;
    ZVEnv::GlassLayer layer = ZVEnv::Window;
    ColorScheme scheme = ColorScheme::light;
    bool reduceTransparency = false;
    // Whether the window system blurs what lies behind the surface. No desktop here does: the
    // translucent fills then draw as the opaque form reduced transparency asks for, so no text
    // behind a dialog or panel can be read through it.
    bool backdropBlur = false;
};

// The context an item's environment gives its surfaces (the defaults without one).
MaterialContext materialContext(const ZVEnv* env);

MaterialPlan materialPlan(MaterialStyle style, std::optional<Shadow> shadowOverride,
                          const MaterialContext& context);
std::vector<ShadowLayer> shadowPreset(Shadow shadow, ColorScheme scheme);
// The glass hover plate (its visibility is the caller's opacity).
MaterialPlan hoverPlatePlan(bool emphasized, ColorScheme scheme);
// The document surface of a content block.
MaterialPlan documentSurfacePlan(ZVEnv::SurfaceTheme theme, ColorScheme scheme);

// How far shadows reach beyond the shape, for the room a painted surface needs around it.
double shadowExtent(const std::vector<ShadowLayer>& shadows);
// Draws `plan` for a rounded rectangle of `radius` filling `shape` (shadows outside it).
void paintMaterial(QPainter& painter, const QRectF& shape, double radius, const MaterialPlan& plan);

} // namespace zv
