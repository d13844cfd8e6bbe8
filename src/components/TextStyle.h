#pragma once
// Text styles: size, weight, tracking, line height, colour token and the monospaced flag, the
// named styles every text of the interface is set in, and how a style becomes a font.

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace zv {

// A face of the interface font: its weight (QFont's scale), whether it is italic, and the name of
// the program's copy of it ("SemiBoldItalic").
struct InterfaceFace {
    int weight = 400;
    bool italic = false;
    const char* file = "";
};
// The faces of the program's copies of Inter that are not among the `installed` faces of the
// system's Inter (by weight and slant): those the program adds.
std::vector<InterfaceFace> missingInterfaceFaces(const QList<InterfaceFace>& installed);

// Loads Inter once, the system's faces and the program's copies of those it lacks; the family
// every style uses. Waits for a load that preloadInterfaceFonts started.
QString interfaceFontFamily();
// Starts loading Inter on a queue of its own, so that it is ready when the first window lays
// out text.
void preloadInterfaceFonts();
// Whether Inter is loaded, or is not being loaded ahead, waiting at most `wait` for the load.
bool interfaceFontsLoaded(std::chrono::microseconds wait = {});
// Matches and loads, on the calling thread, the fonts of the named styles and of the
// application, which that thread's first texts set in them would otherwise do as they are laid
// out. `goOn` is asked before each font; the loading ends once it says no.
void loadTextStyleFonts(const std::function<bool()>& goOn);

class ZVTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(zvTextStyle)
    Q_PROPERTY(double size READ size CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)
    Q_PROPERTY(double trackingEm READ trackingEm CONSTANT)
    Q_PROPERTY(double lineHeight READ lineHeight CONSTANT)
    Q_PROPERTY(QString color READ color CONSTANT)
    Q_PROPERTY(bool mono READ mono CONSTANT)
    Q_PROPERTY(double tracking READ tracking CONSTANT)
    Q_PROPERTY(double lineSpacing READ lineSpacing CONSTANT)
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(double textLineHeight READ textLineHeight CONSTANT)
    Q_PROPERTY(int fixedLineHeight READ fixedLineHeight CONSTANT)

public:
    // Weights as QFont numbers: thin 100 … black 900.
    enum Weight {
        Thin = 100,
        UltraLight = 200,
        Light = 300,
        Regular = 400,
        Medium = 500,
        Semibold = 600,
        Bold = 700,
        Heavy = 800,
        Black = 900
    };

    ZVTextStyle() = default;
    ZVTextStyle(double size, int weight, double trackingEm, double lineHeight, QString color,
                bool mono = false)
        : size_(size), weight_(weight), trackingEm_(trackingEm), lineHeight_(lineHeight),
          color_(std::move(color)), mono_(mono) {}

    double size() const { return size_; }
    int weight() const { return weight_; }
    double trackingEm() const { return trackingEm_; }
    double lineHeight() const { return lineHeight_; }
    // The palette token of the text colour ("zvTextPrimary").
    QString color() const { return color_; }
    bool mono() const { return mono_; }

    // trackingEm × size.
    double tracking() const { return trackingEm_ * size_; }
    // Extra space between lines: max(0, (lineHeight − 1.193) × size) when lineHeight exceeds 1.
    double lineSpacing() const;
    // The font of the style with an optional weight override: bold, semibold, medium and light
    // keep their weight, every other weight is regular; the tracking is part of the font.
    QFont font() const { return font(std::nullopt); }
    QFont font(std::optional<int> weightOverride) const;
    // The height of one laid-out line for running text: the font's own line height plus the
    // extra spacing.
    double textLineHeight() const;
    // The fixed line height of formatted text: size × lineHeight rounded half away from zero,
    // 0 when lineHeight is 1 or less.
    int fixedLineHeight() const;

    Q_INVOKABLE zv::ZVTextStyle withSize(double size) const;
    Q_INVOKABLE zv::ZVTextStyle withWeight(int weight) const;
    Q_INVOKABLE zv::ZVTextStyle withColor(const QString& token) const;

    // The named styles.
    static ZVTextStyle heroTitle();
    static ZVTextStyle screenTitle();
    static ZVTextStyle title();
    static ZVTextStyle statValue();
    static ZVTextStyle heading();
    static ZVTextStyle subheading();
    static ZVTextStyle bodyStrong();
    static ZVTextStyle body();
    static ZVTextStyle bodyMedium();
    static ZVTextStyle bodyRegular();
    static ZVTextStyle navLabel();
    static ZVTextStyle buttonLabel();
    static ZVTextStyle note();
    static ZVTextStyle label();
    static ZVTextStyle caption();
    static ZVTextStyle keycap();
    static ZVTextStyle overline();
    static ZVTextStyle badge();

    bool operator==(const ZVTextStyle&) const = default;

private:
    double size_ = 14.5;
    int weight_ = Regular;
    double trackingEm_ = 0;
    double lineHeight_ = 1.0;
    QString color_ = QStringLiteral("zvTextPrimary");
    bool mono_ = false;
};

// The named styles for QML: ZVTextStyles.body.
class ZVTextStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zv::ZVTextStyle heroTitle READ heroTitle CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle screenTitle READ screenTitle CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle title READ title CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle statValue READ statValue CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle heading READ heading CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle subheading READ subheading CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle bodyStrong READ bodyStrong CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle body READ body CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle bodyRegular READ bodyRegular CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle navLabel READ navLabel CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle buttonLabel READ buttonLabel CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle note READ note CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle label READ label CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle caption READ caption CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle keycap READ keycap CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle overline READ overline CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle badge READ badge CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    // The weights for QML: ZVTextStyles.Semibold.
    enum Weight {
        Thin = 100,
        UltraLight = 200,
        Light = 300,
        Regular = 400,
        Medium = 500,
        Semibold = 600,
        Bold = 700,
        Heavy = 800,
        Black = 900
    };
    Q_ENUM(Weight)

    using QObject::QObject;
    static ZVTextStyle heroTitle() { return ZVTextStyle::heroTitle(); }
    static ZVTextStyle screenTitle() { return ZVTextStyle::screenTitle(); }
    static ZVTextStyle title() { return ZVTextStyle::title(); }
    static ZVTextStyle statValue() { return ZVTextStyle::statValue(); }
    static ZVTextStyle heading() { return ZVTextStyle::heading(); }
    static ZVTextStyle subheading() { return ZVTextStyle::subheading(); }
    static ZVTextStyle bodyStrong() { return ZVTextStyle::bodyStrong(); }
    static ZVTextStyle body() { return ZVTextStyle::body(); }
    static ZVTextStyle bodyMedium() { return ZVTextStyle::bodyMedium(); }
    static ZVTextStyle bodyRegular() { return ZVTextStyle::bodyRegular(); }
    static ZVTextStyle navLabel() { return ZVTextStyle::navLabel(); }
    static ZVTextStyle buttonLabel() { return ZVTextStyle::buttonLabel(); }
    static ZVTextStyle note() { return ZVTextStyle::note(); }
    static ZVTextStyle label() { return ZVTextStyle::label(); }
    static ZVTextStyle caption() { return ZVTextStyle::caption(); }
    static ZVTextStyle keycap() { return ZVTextStyle::keycap(); }
    static ZVTextStyle overline() { return ZVTextStyle::overline(); }
    static ZVTextStyle badge() { return ZVTextStyle::badge(); }
    static QString fontFamily() { return interfaceFontFamily(); }
};

} // namespace zv
