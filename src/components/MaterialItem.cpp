#include "components/MaterialItem.h"

#include <QPainter>
#include <QPainterPath>

namespace zv {

ZVMaterial::ZVMaterial(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    env_ = ZVEnv::of(this);
    connect(env_, &ZVEnv::changed, this, &ZVMaterial::refresh);
    connect(this, &ZVMaterial::changed, this, &ZVMaterial::refresh);
    refresh();
}

void ZVMaterial::setKind(Kind kind) {
    if (kind_ != kind) {
        kind_ = kind;
        Q_EMIT changed();
    }
}
void ZVMaterial::setStyle(Style style) {
    if (style_ != style) {
        style_ = style;
        Q_EMIT changed();
    }
}
void ZVMaterial::setShadow(ShadowPreset shadow) {
    if (shadow_ != shadow) {
        shadow_ = shadow;
        Q_EMIT changed();
    }
}
void ZVMaterial::setRadius(qreal radius) {
    if (!qFuzzyCompare(radius_, radius)) {
        radius_ = radius;
        Q_EMIT changed();
    }
}
void ZVMaterial::setCapsule(bool capsule) {
    if (capsule_ != capsule) {
        capsule_ = capsule;
        Q_EMIT changed();
    }
}
void ZVMaterial::setEmphasized(bool emphasized) {
    if (emphasized_ != emphasized) {
        emphasized_ = emphasized;
        Q_EMIT changed();
    }
}

MaterialPlan ZVMaterial::plan() const {
    const ColorScheme scheme = env_ ? env_->scheme() : ColorScheme::light;
    switch (kind_) {
    case HoverPlate:
        return hoverPlatePlan(emphasized_, scheme);
    case Document:
        return documentSurfacePlan(env_ ? env_->surfaceTheme() : ZVEnv::Warm, scheme);
    case Material:
        break;
    }
    MaterialContext context;
    if (env_) {
        context.theme = env_->surfaceTheme();
        context.layer = env_->glassLayer();
        context.scheme = scheme;
        context.reduceTransparency = env_->reduceTransparency();
    }
    std::optional<Shadow> override;
    if (shadow_ != DefaultShadow)
        override = Shadow(int(shadow_));
    return materialPlan(MaterialStyle(int(style_)), override, context);
}

QRectF ZVMaterial::shapeRect() const {
    return QRectF(0, 0, width(), height()).adjusted(margin_, margin_, -margin_, -margin_);
}

qreal ZVMaterial::shapeRadius() const {
    const QRectF r = shapeRect();
    return capsule_ ? std::min(r.width(), r.height()) / 2 : radius_;
}

bool ZVMaterial::contains(const QPointF& point) const {
    QPainterPath path;
    path.addRoundedRect(shapeRect(), shapeRadius(), shapeRadius());
    return path.contains(point);
}

void ZVMaterial::refresh() {
    const qreal margin = shadowExtent(plan().shadows);
    if (!qFuzzyCompare(margin + 1, margin_ + 1)) {
        margin_ = margin;
        Q_EMIT marginChanged();
    }
    update();
}

void ZVMaterial::paint(QPainter* painter) {
    paintMaterial(*painter, shapeRect(), shapeRadius(), plan());
}

} // namespace zv
