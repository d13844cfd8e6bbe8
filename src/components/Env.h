#pragma once
// ZVEnv: what the design system hands down the item tree. Set on an item (or a window, or a
// popup) it holds for everything inside, until an inner setting overrides it:
//   ZVEnv.surfaceTheme      Warm (default) or Neutral
//   ZVEnv.glassLayer        Window (default) or Floating
//   ZVEnv.requestedScheme   System (follow the enclosing setting), Light or Dark
//   ZVEnv.hoverPause        hover reactions, cursors and tooltips stay off while true
//   ZVEnv.reduceMotion, ZVEnv.reduceTransparency   the desktop's settings unless set
// Read-only: ZVEnv.colorScheme (Light or Dark, resolved), ZVEnv.dark and ZVEnv.palette.
// Outside every setting the scheme and the two reduce flags are the desktop's (EnvRoot).

#include "components/Palette.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// The desktop's values at the top of every tree; the appearance object keeps them current.
class EnvRoot : public QObject {
    Q_OBJECT
public:
    static EnvRoot& instance();
    ColorScheme systemScheme() const { return systemScheme_; }
    bool reduceMotion() const { return reduceMotion_; }
    bool reduceTransparency() const { return reduceTransparency_; }
    void setSystemScheme(ColorScheme scheme);
    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);

Q_SIGNALS:
    void changed();

private:
    ColorScheme systemScheme_ = ColorScheme::light;
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
};

class ZVEnv : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ZVEnv is an attached type")
    QML_ATTACHED(zv::ZVEnv)
    Q_PROPERTY(SurfaceTheme surfaceTheme READ surfaceTheme WRITE setSurfaceTheme RESET resetSurfaceTheme
                   NOTIFY surfaceThemeChanged FINAL)
    Q_PROPERTY(GlassLayer glassLayer READ glassLayer WRITE setGlassLayer RESET resetGlassLayer NOTIFY
                   glassLayerChanged FINAL)
    Q_PROPERTY(Scheme requestedScheme READ requestedScheme WRITE setRequestedScheme NOTIFY
                   requestedSchemeChanged FINAL)
    Q_PROPERTY(Scheme colorScheme READ colorScheme NOTIFY colorSchemeChanged FINAL)
    Q_PROPERTY(bool dark READ dark NOTIFY colorSchemeChanged FINAL)
    Q_PROPERTY(zv::ZVPalette* palette READ palette NOTIFY colorSchemeChanged FINAL)
    Q_PROPERTY(bool hoverPause READ hoverPause WRITE setHoverPause RESET resetHoverPause NOTIFY
                   hoverPauseChanged FINAL)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion RESET resetReduceMotion NOTIFY
                   reduceMotionChanged FINAL)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency RESET
                   resetReduceTransparency NOTIFY reduceTransparencyChanged FINAL)

public:
    enum SurfaceTheme { Warm, Neutral };
    Q_ENUM(SurfaceTheme)
    enum GlassLayer { Window, Floating };
    Q_ENUM(GlassLayer)
    enum Scheme { System, Light, Dark };
    Q_ENUM(Scheme)

    explicit ZVEnv(QObject* target);
    ~ZVEnv() override;
    static ZVEnv* qmlAttachedProperties(QObject* target) { return new ZVEnv(target); }
    // The environment of `target`, created when it has none yet. Not from the constructor of a
    // type that QML creates: the engine installs its own per-object data on the object after the
    // constructor returns, and data made before that (with the environment it records) is lost.
    // Such a type looks its environment up in componentComplete().
    static ZVEnv* of(QObject* target);

    SurfaceTheme surfaceTheme() const { return values_.theme; }
    GlassLayer glassLayer() const { return values_.layer; }
    Scheme requestedScheme() const { return requested_; }
    Scheme colorScheme() const { return values_.dark ? Dark : Light; }
    ColorScheme scheme() const { return values_.dark ? ColorScheme::dark : ColorScheme::light; }
    bool dark() const { return values_.dark; }
    ZVPalette* palette() const { return ZVPalette::forScheme(scheme()); }
    bool hoverPause() const { return values_.hoverPause; }
    bool reduceMotion() const { return values_.reduceMotion; }
    bool reduceTransparency() const { return values_.reduceTransparency; }

    void setSurfaceTheme(SurfaceTheme theme);
    void resetSurfaceTheme();
    void setGlassLayer(GlassLayer layer);
    void resetGlassLayer();
    void setRequestedScheme(Scheme scheme);
    void setHoverPause(bool on);
    void resetHoverPause();
    void setReduceMotion(bool on);
    void resetReduceMotion();
    void setReduceTransparency(bool on);
    void resetReduceTransparency();

Q_SIGNALS:
    void surfaceThemeChanged();
    void glassLayerChanged();
    void requestedSchemeChanged();
    void colorSchemeChanged();
    void hoverPauseChanged();
    void reduceMotionChanged();
    void reduceTransparencyChanged();
    // Any resolved value changed (painted items repaint on it).
    void changed();

private:
    struct Values {
        SurfaceTheme theme = Warm;
        GlassLayer layer = Window;
        bool dark = false;
        bool hoverPause = false;
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool operator==(const Values&) const = default;
    };

    // The object whose environment encloses the target's: the parent item (the popup for a
    // popup's content), the window for a window's root item, the QObject parent otherwise.
    QObject* enclosingObject() const;
    // The target moved to another parent or window: only a new enclosing object changes anything.
    void enclosingMayHaveChanged();
    void attachToEnclosing();
    void linkTo(ZVEnv* parent);
    void unlink();
    // An item without a parent item takes its environment from its window's, once it is the
    // window's root: from then on it follows window changes too (with a parent item they change
    // nothing).
    void followWindowWhenParentless();
    void recompute();

    QPointer<QObject> target_;
    // The object whose environment this one takes its values from, when it had one at the last look.
    QObject* enclosing_ = nullptr;
    ZVEnv* parent_ = nullptr;
    // Outside every setting: follows the desktop's values.
    QMetaObject::Connection rootConnection_;
    // The environments that take this one's values, told of every change before `changed`, in
    // the order they joined; each child is linked to its siblings.
    ZVEnv* firstChild_ = nullptr;
    ZVEnv* lastChild_ = nullptr;
    ZVEnv* previousSibling_ = nullptr;
    ZVEnv* nextSibling_ = nullptr;
    bool followsWindow_ = false;
    std::optional<SurfaceTheme> theme_;
    std::optional<GlassLayer> layer_;
    Scheme requested_ = System;
    std::optional<bool> hoverPause_, reduceMotion_, reduceTransparency_;
    Values values_;
};

} // namespace zv
