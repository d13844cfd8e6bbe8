#include "components/KeycapRowItem.h"

#include "components/Env.h"
#include "components/MaterialItem.h"
#include "components/Materials.h"
#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QHash>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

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

// A line of plain text as a Text item lays it out: its natural width and height, rounded up.
struct TextBox {
    qreal width = 0;
    qreal height = 0;
};

// One unwrapped line, with design metrics as Text items lay out.
QTextLine layOut(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    return line;
}

// Rows of shortcuts repeat the same few cap texts: each is measured and laid out once per font
// (main thread only).
QString textKey(const QString& text, const QFont& font) {
    return font.key() + QLatin1Char('\n') + text;
}

TextBox measure(const QString& text, const QFont& font) {
    static QHash<QString, TextBox> measured;
    const QString key = textKey(text, font);
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    QTextLayout layout(text, font);
    const QTextLine line = layOut(layout);
    const TextBox box =
        line.isValid() ? TextBox{line.naturalTextWidth(), std::ceil(line.height())} : TextBox{};
    if (measured.size() > 512)
        measured.clear();
    measured.insert(key, box);
    return box;
}

// The text laid out once per font, to draw wherever it goes.
const QTextLayout& laidOut(const QString& text, const QFont& font) {
    // Never destroyed: a layout destroyed after the application object would free its fonts twice.
    static auto& layouts = *new QHash<QString, std::shared_ptr<QTextLayout>>;
    const QString key = textKey(text, font);
    if (layouts.size() > 512 && !layouts.contains(key))
        layouts.clear();
    std::shared_ptr<QTextLayout>& layout = layouts[key];
    if (!layout) {
        layout = std::make_shared<QTextLayout>(text, font);
        layOut(*layout);
    }
    return *layout;
}

// The caps' surfaces and texts, drawn over the row and the room its shadows need around it. The
// row hands it what to draw whenever that changes.
class Painting : public QQuickPaintedItem {
public:
    explicit Painting(QQuickItem* row) : QQuickPaintedItem(row) { setAntialiasing(true); }

    std::vector<ZVKeycapRow::Cap> caps;
    MaterialPlan plan;
    QFont font;
    QColor ink;
    qreal margin = 0;

    void paint(QPainter* painter) override {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        painter->setPen(ink);
        for (const ZVKeycapRow::Cap& cap : caps) {
            painter->drawImage(cap.rect.topLeft(), materialSurface(plan, cap.rect.size(), capRadius, dpr));
            laidOut(cap.text, font).draw(painter, cap.textOrigin + QPointF(margin, margin));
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

QFont ZVKeycapRow::capFont() const {
    QFont font = ZVTextStyle::keycap().withSize(neutral() && !imageGround_ ? 12.5 : 11.5).font();
    // Text items set fonts in half points.
    font.setPointSizeF(std::round(font.pointSizeF() * 2) / 2);
    return font;
}

void ZVKeycapRow::componentComplete() {
    QQuickItem::componentComplete();
    env_ = ZVEnv::of(this);
    connect(env_, &ZVEnv::changed, this, &ZVKeycapRow::relayout);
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
    const QFont font = capFont();
    std::vector<Cap> caps;
    qreal x = 0;
    for (const Keycap& keycap : keycapKinds(ZVKeyCaps::shortcutFrom(shortcut_))) {
        Cap cap;
        cap.text = compactKeycapText(keycap, imageGround_);
        const TextBox box = measure(cap.text, font);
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
    painting->font = font;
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
