#pragma once
// Button styles: the metrics and the look of a standard button for its variant, size, surface
// theme, width flags, hover and enabled state. The QML buttons draw what the look says.

#include "components/Env.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

enum class ButtonVariant { neutral, prominent, text, quiet, dangerText, dangerFilled };
enum class ButtonSize { xs, sm, md, lg, cta };

class ZVButtonLook {
    Q_GADGET
    QML_VALUE_TYPE(zvButtonLook)
    Q_PROPERTY(double height MEMBER height CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double padding MEMBER padding CONSTANT)
    Q_PROPERTY(double minWidth MEMBER minWidth CONSTANT)
    Q_PROPERTY(double outerInset MEMBER outerInset CONSTANT)
    Q_PROPERTY(QString foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(int surface MEMBER surface CONSTANT)
    Q_PROPERTY(double hoverInterior MEMBER hoverInterior CONSTANT)
    Q_PROPERTY(double whiteOverlay MEMBER whiteOverlay CONSTANT)
    Q_PROPERTY(bool quietPlate MEMBER quietPlate CONSTANT)
    Q_PROPERTY(bool dangerFill MEMBER dangerFill CONSTANT)
    Q_PROPERTY(bool halo MEMBER halo CONSTANT)
    Q_PROPERTY(double opacity MEMBER opacity CONSTANT)

public:
    // ZVButtonStyle.NoSurface, ControlSurface, ProminentSurface in QML.
    enum Surface { NoSurface, ControlSurface, ProminentSurface };

    double height = 0;
    double radius = 0;
    // Horizontal label padding on each side (0 with flushLeading).
    double padding = 0;
    // 0: no minimum width.
    double minWidth = 0;
    // Padding around the whole button: −8 or −10 for the text variants (0 with flushLeading).
    double outerInset = 0;
    // The palette token of the label ("white" for plain white).
    QString foreground;
    int surface = NoSurface;
    // Opacity of the hover interior (neutral look), of the white hover overlay, and whether the
    // quiet glass plate shows.
    double hoverInterior = 0;
    double whiteOverlay = 0;
    bool quietPlate = false;
    bool dangerFill = false;
    // The hairline halo of the danger fill.
    bool halo = false;
    double opacity = 1;

    bool operator==(const ZVButtonLook&) const = default;
};

ZVButtonLook buttonLook(ButtonVariant variant, ButtonSize size, ZVEnv::SurfaceTheme theme, bool fullWidth,
                        bool flushLeading, bool hovered, bool enabled);

// For QML: the variants and sizes, and the look of a button.
class ZVButtonStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Variant { Neutral, Prominent, Text, Quiet, DangerText, DangerFilled };
    Q_ENUM(Variant)
    enum Size { Xs, Sm, Md, Lg, Cta };
    Q_ENUM(Size)
    enum Surface {
        NoSurface = ZVButtonLook::NoSurface,
        ControlSurface = ZVButtonLook::ControlSurface,
        ProminentSurface = ZVButtonLook::ProminentSurface
    };
    Q_ENUM(Surface)
    using QObject::QObject;

    Q_INVOKABLE zv::ZVButtonLook look(int variant, int size, int theme, bool fullWidth, bool flushLeading,
                                      bool hovered, bool enabled) const {
        return buttonLook(ButtonVariant(variant), ButtonSize(size), ZVEnv::SurfaceTheme(theme), fullWidth,
                          flushLeading, hovered, enabled);
    }
};

} // namespace zv
