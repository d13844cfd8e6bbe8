#include "components/KeycapRowItem.h"

#include "components/Env.h"
#include "components/IconView.h"
#include "components/MainShortcutFieldModel.h"
#include "components/MaterialItem.h"
#include "components/Materials.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/TextLine.h"
#include "components/TextStyle.h"
#include "components/WindowPaintedItem.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {

namespace detail_KeycapRowItem {

constexpr qreal compactHeight = 22;
constexpr qreal capRadius = 6;

constexpr qreal kGlobeSize = 11;

MaterialPlan capPlan(bool imageGround, bool neutral, bool compact, bool lit, const ZVEnv* env) {
    const MaterialContext context = materialContext(env);
    if (!compact)
        return materialPlan(imageGround ? (lit ? MaterialStyle::imageGlassHover : MaterialStyle::imageGlass)
                                        : MaterialStyle::keycap,
                            std::nullopt, context);
    if (imageGround)
        return materialPlan(MaterialStyle::imageGlassInset, std::nullopt, context);
    return materialPlan(neutral ? MaterialStyle::control : MaterialStyle::selected, Shadow::keycap, context);
}

// The fonts of the caps' texts: a compact cap's (11.5; 12.5 on a neutral surface), a large cap's
// and a large shift cap's arrow, made once.
enum CapFont { compactFont, neutralCompactFont, largeFont, shiftFont, capFontCount };

const QFont& capFont(int which) {
    static const QFont fonts[capFontCount] = {textItemFont(ZVTextStyle::keycap().withSize(11.5)),
                                              textItemFont(ZVTextStyle::keycap().withSize(12.5)),
                                              textItemFont(ZVTextStyle::keycap()),
                                              textItemFont(ZVTextStyle::keycap().withSize(16))};
    return fonts[which];
}

// Rows of shortcuts repeat the same few cap texts in a few fonts: each is laid out once per font
// and drawn from its glyphs wherever it goes (main thread only).
const TextLine& laidOut(const QString& text, int font) {
    static auto* const texts = new std::vector<LaidOutLines>(capFontCount, LaidOutLines(512));
    return (*texts)[std::size_t(font)].line(text, capFont(font));
}

bool sameCaps(const std::vector<ZVKeycapRow::Cap>& a, const std::vector<ZVKeycapRow::Cap>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ZVKeycapRow::Cap& x, const ZVKeycapRow::Cap& y) {
                          return x.text == y.text && x.rect == y.rect && x.textOrigin == y.textOrigin &&
                                 x.font == y.font && x.globe == y.globe;
                      });
}

struct Kept {
    std::vector<ZVKeycapRow::Cap> caps;
    MaterialPlan plan;
    qreal radius;
    QRgb ink, globeInk;
    qreal margin;
    QSize size;
    qreal dpr;
    QImage image;
};

// Painted items may paint on several render threads.
struct Pictures {
    QMutex mutex;
    std::vector<Kept> kept;
};

Pictures& pictures() {
    static auto* const made = [] {
        auto* p = new Pictures;
        // Another font draws the texts anew.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [p] {
                const QMutexLocker lock(&p->mutex);
                p->kept.clear();
            });
        return p;
    }();
    return *made;
}

void paintCaps(QPainter* painter, const std::vector<ZVKeycapRow::Cap>& caps, const ZVKeycapRow::Look& look,
               qreal dpr) {
    painter->setPen(look.ink);
    // Consecutive caps of one size share one surface.
    QImage surface;
    QSizeF surfaceSize;
    const QPointF shift(look.margin, look.margin);
    for (const ZVKeycapRow::Cap& cap : caps) {
        if (surface.isNull() || cap.rect.size() != surfaceSize) {
            surfaceSize = cap.rect.size();
            surface = materialSurface(look.plan, surfaceSize, look.radius, dpr);
        }
        painter->drawImage(cap.rect.topLeft(), surface);
        for (const QGlyphRun& glyphs : laidOut(cap.text, cap.font).glyphs)
            painter->drawGlyphRun(cap.textOrigin + shift, glyphs);
        if (!cap.globe.isEmpty()) {
            const QImage globe =
                renderIcon(ZVIcon::menuKey, int(std::lround(cap.globe.width() * dpr)), look.globeInk);
            painter->drawImage(cap.globe.translated(shift), globe);
        }
    }
}

} // namespace detail_KeycapRowItem

QImage ZVKeycapRow::picture(const std::vector<Cap>& caps, const Look& look, QSizeF points, qreal dpr) {
    using namespace detail_KeycapRowItem;
    // As Qt Quick sizes a painted item's picture: its size in whole pixels.
    const QSize size(int(std::lround(points.width() * dpr)), int(std::lround(points.height() * dpr)));
    Pictures& all = pictures();
    {
        const QMutexLocker lock(&all.mutex);
        for (const Kept& k : all.kept)
            if (k.size == size && k.dpr == dpr && k.radius == look.radius && k.margin == look.margin &&
                k.ink == look.ink.rgba() && k.globeInk == look.globeInk.rgba() && k.plan == look.plan &&
                sameCaps(k.caps, caps))
                return k.image;
    }
    QImage image;
    if (!size.isEmpty()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        paintCaps(&painter, caps, look, dpr);
    }
    const QMutexLocker lock(&all.mutex);
    if (all.kept.size() >= 32)
        all.kept.erase(all.kept.begin());
    all.kept.push_back(
        {caps, look.plan, look.radius, look.ink.rgba(), look.globeInk.rgba(), look.margin, size, dpr, image});
    return image;
}

namespace detail_KeycapRowItem {

qreal pixelRatio(const QQuickWindow* window) {
    return window ? window->effectiveDevicePixelRatio() : 1.0;
}

void paintPicture(QPainter* painter, const std::vector<ZVKeycapRow::Cap>& caps, const ZVKeycapRow::Look& look,
                  QSizeF size, const QQuickWindow* window) {
    const QImage image = ZVKeycapRow::picture(caps, look, size, pixelRatio(window));
    if (!image.isNull())
        painter->drawImage(QPointF(0, 0), image);
}

// All a painting reads is its picture: kept pictures are never changed, and each has a number of
// its own for the whole run.
QByteArray keyOfPicture(const std::vector<ZVKeycapRow::Cap>& caps, const ZVKeycapRow::Look& look, QSizeF size,
                        const QQuickWindow* window) {
    const QImage image = ZVKeycapRow::picture(caps, look, size, pixelRatio(window));
    return image.isNull() ? QByteArray() : PictureKey().add(image.cacheKey()).take();
}

// The caps' surfaces, texts and globes, drawn over the row and the room its shadows need around
// it, for a row whose caps cast shadows or do not fit it. The row hands it what to draw whenever
// that changes, and it draws the row's picture (see ZVKeycapRow::picture), put on the window at
// whole pixels.
class Painting : public ZVWindowPaintedItem {
public:
    explicit Painting(QQuickItem* row) : ZVWindowPaintedItem(row) { setAntialiasing(true); }

    std::vector<ZVKeycapRow::Cap> caps;
    ZVKeycapRow::Look look;

    void paint(QPainter* painter) override { paintPicture(painter, caps, look, size(), window()); }
    QByteArray pictureKey() const override { return keyOfPicture(caps, look, size(), window()); }
};

} // namespace detail_KeycapRowItem

ZVKeycapRow::ZVKeycapRow(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    setAntialiasing(true);
}

ZVKeycapRow::~ZVKeycapRow() = default;

void ZVKeycapRow::setShortcut(const QVariantMap& shortcut) {
    if (shortcut_ == shortcut)
        return;
    shortcut_ = shortcut;
    nameForAssistiveTechnology();
    Q_EMIT shortcutChanged();
    relayout();
}

// The spoken label is worked out for assistive technology once it listens.
void ZVKeycapRow::nameForAssistiveTechnology() {
    if (!isComponentComplete())
        return;
    if (accessibility_.object() || ControlAccessibility::assistiveTechnologyActive()) {
        accessibility_.setName(accessibleLabel());
        return;
    }
    labelWanted_.whenActive([this] { nameForAssistiveTechnology(); });
}

void ZVKeycapRow::setField(MainShortcutFieldModel* field) {
    if (field_ == field)
        return;
    if (field_)
        disconnect(field_, nullptr, this, nullptr);
    field_ = field;
    const auto follow = [this] { setShortcut(field_ ? field_->shortcutMap() : QVariantMap()); };
    if (field_)
        connect(field_, &MainShortcutFieldModel::shortcutChanged, this, follow);
    follow();
    Q_EMIT fieldChanged();
}

void ZVKeycapRow::setImageGround(bool on) {
    if (imageGround_ == on)
        return;
    imageGround_ = on;
    Q_EMIT imageGroundChanged();
    relayout();
}

QString ZVKeycapRow::accessibleLabel() const {
    const QString label = shortcutAccessibilityLabel(ZVKeyCaps::shortcutFrom(shortcut_));
    return label.isEmpty() ? placeholder_ : label;
}

bool ZVKeycapRow::neutral() const {
    return env_ && env_->surfaceTheme() == ZVEnv::Neutral;
}

bool ZVKeycapRow::dark() const {
    return env_ && env_->dark();
}

bool ZVKeycapRow::largeCapFont() const {
    return neutral() && !imageGround_;
}

QFont ZVKeycapRow::capFont() const {
    using namespace detail_KeycapRowItem;
    return detail_KeycapRowItem::capFont(largeCapFont() ? neutralCompactFont : compactFont);
}

void ZVKeycapRow::setPlaceholder(const QString& text) {
    if (placeholder_ == text)
        return;
    placeholder_ = text;
    nameForAssistiveTechnology();
    Q_EMIT placeholderChanged();
    relayout();
}

void ZVKeycapRow::setCompact(bool on) {
    if (compact_ == on)
        return;
    compact_ = on;
    Q_EMIT compactChanged();
    relayout();
}

void ZVKeycapRow::setCapHeight(qreal height) {
    if (capHeight_ == height)
        return;
    capHeight_ = height;
    Q_EMIT compactChanged();
    relayout();
}

void ZVKeycapRow::setSpacing(qreal spacing) {
    if (spacing_ == spacing)
        return;
    spacing_ = spacing;
    Q_EMIT spacingChanged();
    relayout();
}

void ZVKeycapRow::setLit(bool on) {
    if (lit_ == on)
        return;
    lit_ = on;
    Q_EMIT litChanged();
    relayout();
}

void ZVKeycapRow::setAccessibleIgnored(bool on) {
    if (accessibleIgnored_ == on)
        return;
    accessibleIgnored_ = on;
    if (isComponentComplete())
        accessibility_.setState("ignored", on);
    Q_EMIT accessibleIgnoredChanged();
}

void ZVKeycapRow::paint(QPainter* painter) {
    detail_KeycapRowItem::paintPicture(painter, caps_, look_, size(), window());
}

QByteArray ZVKeycapRow::pictureKey() const {
    return detail_KeycapRowItem::keyOfPicture(caps_, look_, size(), window());
}

void ZVKeycapRow::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    // A row of caps stays in the control or line that shows it.
    env_ = nearestEnvironment(this);
    connect(env_, &ZVEnv::changed, this, &ZVKeycapRow::relayout);
    accessibility_.attachWhenActive(this, QAccessible::StaticText);
    nameForAssistiveTechnology();
    if (accessibleIgnored_)
        accessibility_.setState("ignored", true);
    relayout();
}

void ZVKeycapRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

ZVKeycapRow::Layout ZVKeycapRow::layOut(const QVariantMap& shortcut, const QString& placeholder, bool compact,
                                        qreal capHeight, qreal spacing, bool imageGround, bool largeCapFont) {
    return layOut(ZVKeyCaps::shortcutFrom(shortcut), placeholder, compact, capHeight, spacing, imageGround,
                  largeCapFont);
}

ZVKeycapRow::Layout ZVKeycapRow::layOut(const DictationShortcut& shortcut, const QString& placeholder,
                                        bool compact, qreal capHeight, qreal spacing, bool imageGround,
                                        bool largeCapFont) {
    using namespace detail_KeycapRowItem;
    std::vector<Keycap> keycaps = keycapKinds(shortcut);
    if (keycaps.empty() && !placeholder.isEmpty())
        keycaps.push_back(Keycap{KeycapKind::label, placeholder});
    const qreal h = compact ? compactHeight : capHeight;
    // The caps side by side; a cap centres its text on whole pixels.
    Layout layout;
    qreal x = 0;
    for (const Keycap& keycap : keycaps) {
        Cap cap;
        qreal width = 0;
        if (compact) {
            cap.text = compactKeycapText(keycap, imageGround);
            cap.font = largeCapFont ? neutralCompactFont : compactFont;
            const TextLine& box = laidOut(cap.text, cap.font);
            width = std::max(keycap.kind == KeycapKind::space && imageGround ? 46.0 : compactHeight,
                             box.width + 14);
            cap.textOrigin =
                QPointF(x + std::round((width - box.width) / 2), std::round((h - box.height) / 2));
        } else {
            // As a large cap lays out: its label centred, or the Menu key's name in the top
            // trailing corner over its mark in the bottom leading one; a space bar is blank.
            const LargeKeycapMetrics metrics = largeKeycapMetrics(keycap.kind, h);
            cap.font = largeFont;
            cap.text = largeKeycapText(keycap);
            const TextLine& box = laidOut(cap.text, cap.font);
            width = std::max(metrics.minWidth, metrics.width > 0 ? metrics.width : box.width + 24);
            if (keycap.kind == KeycapKind::fn) {
                cap.textOrigin = QPointF(x + width - 0.18 * h - box.width, 0.12 * h);
                cap.globe = QRectF(x + 0.14 * h, h - 0.12 * h - kGlobeSize, kGlobeSize, kGlobeSize);
            } else {
                cap.textOrigin =
                    QPointF(x + std::round((width - box.width) / 2), std::round((h - box.height) / 2));
            }
        }
        cap.rect = QRectF(x, 0, width, h);
        layout.caps.push_back(cap);
        x += width + spacing;
    }
    layout.size = layout.caps.empty() ? QSizeF(0, 0) : QSizeF(x - spacing, h);
    return layout;
}

ZVKeycapRow::Look ZVKeycapRow::lookOf(bool imageGround, bool neutral, bool compact, bool lit, bool dark,
                                      qreal capHeight, const ZVEnv* env) {
    using namespace detail_KeycapRowItem;
    Look look;
    look.plan = capPlan(imageGround, neutral, compact, lit, env);
    look.radius = compact ? capRadius : largeKeycapMetrics(KeycapKind::label, capHeight).radius;
    const PaletteColors& colors = paletteColors(dark ? ColorScheme::dark : ColorScheme::light);
    look.ink = imageGround ? QColor(Qt::white) : colors.zvTextPrimary;
    look.globeInk = imageGround ? QColor(Qt::white) : colors.zvTextSecondary;
    look.margin = shadowExtent(look.plan.shadows);
    return look;
}

void ZVKeycapRow::relayout() {
    using namespace detail_KeycapRowItem;
    // The row's own new size reaches it while it lays out; the caps are placed in it below.
    if (!isComponentComplete() || layingOut_)
        return;
    const QScopedValueRollback<bool> laying(layingOut_, true);
    // The caps at the row's top until it is known how high the row is.
    Layout layout =
        layOut(shortcut_, placeholder_, compact_, capHeight_, spacing_, imageGround_, largeCapFont());
    const qreal h = compact_ ? compactHeight : capHeight_;
    setImplicitSize(layout.size.width(), layout.size.height());
    // A row centres its caps vertically, on a whole pixel, in the height it has now.
    const qreal down = std::round((std::max(height(), h) - h) / 2);
    for (Cap& cap : layout.caps) {
        cap.rect.translate(0, down);
        cap.textOrigin.ry() += down;
        if (!cap.globe.isEmpty())
            cap.globe.translate(0, down);
    }
    caps_ = std::move(layout.caps);
    look_ = lookOf(imageGround_, neutral(), compact_, lit_, dark(), h, env_);

    // Caps without shadows that fit the row are the row's own painting; others paint in a child
    // that reaches past the row.
    const qreal margin = look_.margin;
    const QSizeF painted(std::max(width(), implicitWidth()), std::max(height(), implicitHeight()));
    const bool paintsItself = margin == 0 && painted == size();
    setFlag(ItemHasContents, paintsItself);
    if (paintsItself) {
        if (painting_)
            painting_->setVisible(false);
        update();
    } else {
        if (!painting_)
            painting_ = new Painting(this);
        auto* painting = static_cast<Painting*>(painting_);
        painting->caps = caps_;
        painting->look = look_;
        painting->setPosition(QPointF(-margin, -margin));
        painting->setSize(painted + QSizeF(2 * margin, 2 * margin));
        painting->setVisible(true);
        painting->update();
    }
    Q_EMIT layoutChanged();
}

} // namespace zv
