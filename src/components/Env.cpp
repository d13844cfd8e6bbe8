#include "components/Env.h"

#include "components/NearestEnvironment.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QVarLengthArray>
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
        connect(item, &QQuickItem::parentChanged, this, &ZVEnv::enclosingMayHaveChanged);
        followWindowWhenParentless();
    }
    attachToEnclosing();
}

void ZVEnv::followWindowWhenParentless() {
    auto* item = qobject_cast<QQuickItem*>(target_.data());
    if (followsWindow_ || !item || item->parentItem())
        return;
    followsWindow_ = true;
    connect(item, &QQuickItem::windowChanged, this, &ZVEnv::enclosingMayHaveChanged);
}

ZVEnv::~ZVEnv() {
    unlink();
    for (ZVEnv* child = firstChild_; child;) {
        ZVEnv* next = child->nextSibling_;
        child->parent_ = child->previousSibling_ = child->nextSibling_ = nullptr;
        child = next;
    }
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
            if (isPopupItem(parentItem) && parentItem->parent())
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

void ZVEnv::enclosingMayHaveChanged() {
    followWindowWhenParentless();
    // An unchanged enclosing object still has the environment this one is linked to, and that
    // one reports each change of its values: nothing to look up or recompute.
    const QObject* enclosing = enclosingObject();
    if (enclosing == enclosing_ && (enclosing == nullptr || parent_))
        return;
    attachToEnclosing();
}

void ZVEnv::attachToEnclosing() {
    QObject* enclosing = enclosingObject();
    ZVEnv* parent = of(enclosing);
    if (parent == this)
        parent = nullptr;
    enclosing_ = parent ? enclosing : nullptr;
    linkTo(parent);
    recompute();
}

void ZVEnv::linkTo(ZVEnv* parent) {
    if (parent == parent_ && (parent || rootConnection_))
        return;
    unlink();
    parent_ = parent;
    if (parent) {
        previousSibling_ = parent->lastChild_;
        (previousSibling_ ? previousSibling_->nextSibling_ : parent->firstChild_) = this;
        parent->lastChild_ = this;
        if (rootConnection_)
            disconnect(rootConnection_);
        rootConnection_ = {};
    } else if (!rootConnection_) {
        rootConnection_ = connect(&EnvRoot::instance(), &EnvRoot::changed, this, &ZVEnv::recompute);
    }
}

void ZVEnv::unlink() {
    if (!parent_)
        return;
    (previousSibling_ ? previousSibling_->nextSibling_ : parent_->firstChild_) = nextSibling_;
    (nextSibling_ ? nextSibling_->previousSibling_ : parent_->lastChild_) = previousSibling_;
    parent_ = previousSibling_ = nextSibling_ = nullptr;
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
    if (firstChild_) {
        // A child's listeners may move or delete other children while it recomputes.
        QVarLengthArray<QPointer<ZVEnv>, 16> children;
        for (ZVEnv* child = firstChild_; child; child = child->nextSibling_)
            children.append(child);
        for (const QPointer<ZVEnv>& child : std::as_const(children))
            if (child && child->parent_ == this)
                child->recompute();
    }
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
