#pragma once
// ZVMaterial: a painted surface behind a control — a material, the glass hover plate or the
// document surface — in a rounded rectangle (or a capsule), with its shadows drawn outside the
// shape. Place it as the first child with `anchors.fill: parent; anchors.margins: -margin`: the
// margin is the room its shadows need. Its shape is also a containment mask for the control.
// The item shows the shared finished surface (materialSurface) as it is: surfaces of the same look
// and size are rendered once, however many controls show them.

#include "components/Materials.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace zv {

// The surface of `plan` for a rounded rectangle of `size` and `radius`, with its shadows around
// it: an image `shadowExtent` larger on every side, at `devicePixelRatio`. Rendered once for each
// look and size and shared (items that paint many surfaces draw it where each one goes).
QImage materialSurface(const MaterialPlan& plan, const QSizeF& size, qreal radius, qreal devicePixelRatio);

class ZVMaterial : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(Style style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(ShadowPreset shadow READ shadow WRITE setShadow NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool capsule READ capsule WRITE setCapsule NOTIFY changed)
    Q_PROPERTY(bool emphasized READ emphasized WRITE setEmphasized NOTIFY changed)
    Q_PROPERTY(qreal margin READ margin NOTIFY marginChanged)
    // This surface is the shape of its floating panel: where no compositing manager draws
    // translucent windows, the panel shows only its surfaces marked so (SchwebePanel).
    Q_PROPERTY(bool formsWindow READ formsWindow WRITE setFormsWindow NOTIFY formsWindowChanged)
    // Drawn with the plan's shape and layers; for tests and for the gallery.
    Q_PROPERTY(bool quietGlass READ quietGlass NOTIFY changed)

public:
    enum Kind { Material, HoverPlate, Document };
    Q_ENUM(Kind)
    enum Style {
        Pane,
        Control,
        Selected,
        Prominent,
        Keycap,
        FloatingPill,
        ImageGlass,
        ImageGlassHover,
        ImageGlassInset
    };
    Q_ENUM(Style)
    // Default: the style's own shadow.
    enum ShadowPreset {
        PaneShadow,
        ControlShadow,
        SelectedShadow,
        KeycapShadow,
        ProminentShadow,
        HoverShadow,
        FloatingPillShadow,
        NoShadow,
        DefaultShadow
    };
    Q_ENUM(ShadowPreset)

    explicit ZVMaterial(QQuickItem* parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    Style style() const { return style_; }
    void setStyle(Style style);
    ShadowPreset shadow() const { return shadow_; }
    void setShadow(ShadowPreset shadow);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    bool capsule() const { return capsule_; }
    void setCapsule(bool capsule);
    bool emphasized() const { return emphasized_; }
    void setEmphasized(bool emphasized);
    qreal margin() const { return margin_; }
    bool formsWindow() const { return formsWindow_; }
    void setFormsWindow(bool forms);
    bool quietGlass() const { return plan().quietGlass; }

    // Before it completes: the environment of the control it is a part of, instead of one of its
    // own, for a surface that a control makes in C++ (it has no settings of its own).
    void shareEnvironment(ZVEnv* env) { env_ = env; }

    MaterialPlan plan() const;
    // The shape, in this item's coordinates.
    QRectF shapeRect() const;
    qreal shapeRadius() const;
    bool contains(const QPointF& point) const override;

Q_SIGNALS:
    void changed();
    void marginChanged();
    void formsWindowChanged();

protected:
    // The environment is looked up once the item is complete (see ZVEnv::of).
    void componentComplete() override;
    // A hidden surface (hidden itself or under a hidden item) is painted once it shows: a window
    // full of pages and cards not on screen draws only what it shows. Shown again with the same
    // plan, size and radius (a pooled row scrolling back in), it keeps the surface it has.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void refresh();

    Kind kind_ = Material;
    Style style_ = Control;
    ShadowPreset shadow_ = DefaultShadow;
    qreal radius_ = 0;
    bool capsule_ = false;
    bool formsWindow_ = false;
    bool emphasized_ = false;
    qreal margin_ = 0;
    QPointer<ZVEnv> env_;
    qint64 shownSurface_ = 0; // the cache key of the surface the node shows
    // What decided the surface the node shows.
    struct Painted {
        MaterialPlan plan;
        QSizeF size;
        qreal radius = 0;
        qreal devicePixelRatio = 0;
        bool operator==(const Painted&) const = default;
    };
    std::optional<Painted> painted_;
};

} // namespace zv
