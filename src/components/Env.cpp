#include "components/Env.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace zv {

EnvRoot& EnvRoot::instance() {
    static EnvRoot* root = new EnvRoot;
    return *root;
}

void EnvRoot::setSystemScheme(ColorScheme scheme) {
    if (systemScheme_ == scheme)
        return;
    systemScheme_ = scheme;
    Q_EMIT changed();
}

void EnvRoot::setReduceMotion(bool on) {
    if (reduceMotion_ == on)
        return;
    reduceMotion_ = on;
    Q_EMIT changed();
}

void EnvRoot::setReduceTransparency(bool on) {
    if (reduceTransparency_ == on)
        return;
    reduceTransparency_ = on;
    Q_EMIT changed();
}

ZVEnv::ZVEnv(QObject* target) : QObject(target), target_(target) {
    if (auto* item = qobject_cast<QQuickItem*>(target)) {
        connect(item, &QQuickItem::parentChanged, this, &ZVEnv::attachToEnclosing);
        connect(item, &QQuickItem::windowChanged, this, &ZVEnv::attachToEnclosing);
    }
    attachToEnclosing();
}

ZVEnv* ZVEnv::of(QObject* target) {
    return target ? qobject_cast<ZVEnv*>(qmlAttachedPropertiesObject<ZVEnv>(target, true)) : nullptr;
}

QObject* ZVEnv::enclosingObject() const {
    QObject* target = target_.data();
    if (!target)
        return nullptr;
    if (auto* item = qobject_cast<QQuickItem*>(target)) {
        if (QQuickItem* parentItem = item->parentItem()) {
            // A popup's content lies under the window's overlay; it takes the popup's own
            // environment, which follows where the popup was declared.
            if (parentItem->inherits("QQuickPopupItem") && parentItem->parent())
                return parentItem->parent();
            return parentItem;
        }
        if (item->window() && item->window()->contentItem() == item)
            return item->window();
        return item->parent();
    }
    if (qobject_cast<QQuickWindow*>(target))
        return nullptr; // a window is the top of its tree
    return target->parent();
}

void ZVEnv::attachToEnclosing() {
    ZVEnv* parent = of(enclosingObject());
    if (parent == this)
        parent = nullptr;
    if (parent != parent_ || !parentConnection_) {
        disconnect(parentConnection_);
        parent_ = parent;
        if (parent_)
            parentConnection_ = connect(parent_, &ZVEnv::changed, this, &ZVEnv::recompute);
        else
            parentConnection_ = connect(&EnvRoot::instance(), &EnvRoot::changed, this, &ZVEnv::recompute);
    }
    recompute();
}

void ZVEnv::recompute() {
    const EnvRoot& root = EnvRoot::instance();
    Values v;
    if (parent_) {
        v = parent_->values_;
    } else {
        v.dark = root.systemScheme() == ColorScheme::dark;
        v.reduceMotion = root.reduceMotion();
        v.reduceTransparency = root.reduceTransparency();
    }
    if (theme_)
        v.theme = *theme_;
    if (layer_)
        v.layer = *layer_;
    if (requested_ != System)
        v.dark = requested_ == Dark;
    if (hoverPause_)
        v.hoverPause = *hoverPause_;
    if (reduceMotion_)
        v.reduceMotion = *reduceMotion_;
    if (reduceTransparency_)
        v.reduceTransparency = *reduceTransparency_;
    if (v == values_)
        return;
    const Values old = values_;
    values_ = v;
    if (old.theme != v.theme)
        Q_EMIT surfaceThemeChanged();
    if (old.layer != v.layer)
        Q_EMIT glassLayerChanged();
    if (old.dark != v.dark)
        Q_EMIT colorSchemeChanged();
    if (old.hoverPause != v.hoverPause)
        Q_EMIT hoverPauseChanged();
    if (old.reduceMotion != v.reduceMotion)
        Q_EMIT reduceMotionChanged();
    if (old.reduceTransparency != v.reduceTransparency)
        Q_EMIT reduceTransparencyChanged();
    Q_EMIT changed();
}

void ZVEnv::setSurfaceTheme(SurfaceTheme theme) {
    theme_ = theme;
    recompute();
}
void ZVEnv::resetSurfaceTheme() {
    theme_.reset();
    recompute();
}
void ZVEnv::setGlassLayer(GlassLayer layer) {
    layer_ = layer;
    recompute();
}
void ZVEnv::resetGlassLayer() {
    layer_.reset();
    recompute();
}
void ZVEnv::setRequestedScheme(Scheme scheme) {
    if (requested_ == scheme)
        return;
    requested_ = scheme;
    Q_EMIT requestedSchemeChanged();
    recompute();
}
void ZVEnv::setHoverPause(bool on) {
    hoverPause_ = on;
    recompute();
}
void ZVEnv::resetHoverPause() {
    hoverPause_.reset();
    recompute();
}
void ZVEnv::setReduceMotion(bool on) {
    reduceMotion_ = on;
    recompute();
}
void ZVEnv::resetReduceMotion() {
    reduceMotion_.reset();
    recompute();
}
void ZVEnv::setReduceTransparency(bool on) {
    reduceTransparency_ = on;
    recompute();
}
void ZVEnv::resetReduceTransparency() {
    reduceTransparency_.reset();
    recompute();
}

} // namespace zv
