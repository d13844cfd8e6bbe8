#include "components/KeycapRowItem.h"

#include "components/Env.h"
#include "components/MaterialItem.h"
#include "components/Materials.h"
#include "components/Palette.h"
#include "components/TextLine.h"
#include "components/TextStyle.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_KeycapRowItem {

constexpr qreal capHeight = 22;
constexpr qreal capRadius = 6;
constexpr qreal spacing = 4;

MaterialPlan capPlan(bool imageGround, bool neutral, const ZVEnv* env) {
    MaterialContext context;
    if (env) {
        context.theme = env->surfaceTheme();
        context.layer = env->glassLayer();
        context.scheme = env->scheme();
        context.reduceTransparency = env->reduceTransparency();
    }
    if (imageGround)
        return materialPlan(MaterialStyle::imageGlassInset, std::nullopt, context);
    return materialPlan(neutral ? MaterialStyle::control : MaterialStyle::selected, Shadow::keycap, context);
}

// Rows of shortcuts repeat the same few cap texts in one of two fonts: each is laid out once per
// font and drawn from its glyphs wherever it goes (main thread only).
const TextLine& laidOut(const QString& text, const QFont& font, bool large) {
    // Never destroyed: glyphs destroyed after the application object would free their fonts twice.
    static auto* const texts = new QHash<QString, TextLine>[2];
    QHash<QString, TextLine>& ofFont = texts[large ? 1 : 0];
    auto found = ofFont.find(text);
    if (found == ofFont.end()) {
        if (ofFont.size() > 512)
            ofFont.clear();
        found = ofFont.insert(text, layOutLine(text, font));
    }
    return *found;
}

// The two fonts of the caps' texts (12.5 on a neutral surface, 11.5 elsewhere), made once.
const QFont& capFont(bool large) {
    static const QFont fonts[2] = {textItemFont(ZVTextStyle::keycap().withSize(11.5)),
                                     textItemFont(ZVTextStyle::keycap().withSize(12.5))};
    return fonts[large ? 1 : 0];
}

// The caps' surfaces and texts, drawn over the row and the room its shadows need around it. The
// row hands it what to draw whenever that changes.
class Painting : public QQuickPaintedItem {
public:
    explicit Painting(QQuickItem* row) : QQuickPaintedItem(row) { setAntialiasing(true); }

    std::vector<ZVKeycapRow::Cap> caps;
    MaterialPlan plan;
    bool largeFont = false;
    QColor ink;
    qreal margin = 0;

    void paint(QPainter* painter) override {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        painter->setPen(ink);
        const QFont& font = capFont(largeFont);
        // Consecutive caps of one size share one surface.
        QImage surface;
        QSizeF surfaceSize;
        for (const ZVKeycapRow::Cap& cap : caps) {
            if (surface.isNull() || cap.rect.size() != surfaceSize) {
                surfaceSize = cap.rect.size();
                surface = materialSurface(plan, surfaceSize, capRadius, dpr);
            }
            painter->drawImage(cap.rect.topLeft(), surface);
            const QPointF origin = cap.textOrigin + QPointF(margin, margin);
            for (const QGlyphRun& glyphs : laidOut(cap.text, font, largeFont).glyphs)
                painter->drawGlyphRun(origin, glyphs);
        }
    }
};

} // namespace detail_KeycapRowItem

ZVKeycapRow::ZVKeycapRow(QQuickItem* parent) : QQuickItem(parent) {
    painting_ = new detail_KeycapRowItem::Painting(this);
}

ZVKeycapRow::~ZVKeycapRow() = default;

void ZVKeycapRow::setShortcut(const QVariantMap& shortcut) {
    if (shortcut_ == shortcut)
        return;
    shortcut_ = shortcut;
    if (isComponentComplete())
        accessibility_.setName(accessibleLabel());
    Q_EMIT shortcutChanged();
    relayout();
}

void ZVKeycapRow::setImageGround(bool on) {
    if (imageGround_ == on)
        return;
    imageGround_ = on;
    Q_EMIT imageGroundChanged();
    relayout();
}

QString ZVKeycapRow::accessibleLabel() const {
    return shortcutAccessibilityLabel(ZVKeyCaps::shortcutFrom(shortcut_));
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
    return detail_KeycapRowItem::capFont(largeCapFont());
}

void ZVKeycapRow::componentComplete() {
    QQuickItem::componentComplete();
    env_ = ZVEnv::of(this);
    connect(env_, &ZVEnv::changed, this, &ZVKeycapRow::relayout);
    accessibility_.attach(this, QAccessible::StaticText);
    accessibility_.setName(accessibleLabel());
    relayout();
}

void ZVKeycapRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void ZVKeycapRow::relayout() {
    using namespace detail_KeycapRowItem;
    if (!isComponentComplete())
        return;
    const bool large = largeCapFont();
    const QFont& font = detail_KeycapRowItem::capFont(large);
    std::vector<Cap> caps;
    qreal x = 0;
    for (const Keycap& keycap : keycapKinds(ZVKeyCaps::shortcutFrom(shortcut_))) {
        Cap cap;
        cap.text = compactKeycapText(keycap, imageGround_);
        const TextLine& box = laidOut(cap.text, font, large);
        const qreal width =
            std::max(keycap.kind == KeycapKind::space && imageGround_ ? 46.0 : capHeight, box.width + 14);
        // A row centres its caps vertically; a cap centres its text on whole pixels.
        const qreal y = std::round((std::max(height(), capHeight) - capHeight) / 2);
        cap.rect = QRectF(x, y, width, capHeight);
        cap.textOrigin =
            QPointF(x + std::round((width - box.width) / 2), y + std::round((capHeight - box.height) / 2));
        caps.push_back(cap);
        x += width + spacing;
    }
    caps_ = caps;
    setImplicitSize(caps_.empty() ? 0 : x - spacing, caps_.empty() ? 0 : capHeight);

    auto* painting = static_cast<Painting*>(painting_);
    painting->caps = std::move(caps);
    painting->plan = capPlan(imageGround_, neutral(), env_);
    painting->largeFont = large;
    painting->ink = imageGround_
                        ? QColor(Qt::white)
                        : paletteColors(dark() ? ColorScheme::dark : ColorScheme::light).zvTextPrimary;
    painting->margin = shadowExtent(painting->plan.shadows);
    painting->setPosition(QPointF(-painting->margin, -painting->margin));
    painting->setSize(QSizeF(std::max(width(), implicitWidth()) + 2 * painting->margin,
                             std::max(height(), implicitHeight()) + 2 * painting->margin));
    painting->update();
    Q_EMIT layoutChanged();
}

} // namespace zv
