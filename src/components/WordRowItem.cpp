#include "components/WordRowItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/HoverWithin.h"
#include "components/IconView.h"
#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QJSValue>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_WordRowItem {

constexpr qreal textX = 12;
constexpr qreal trailing = 36;
constexpr qreal noteGap = 10;
constexpr qreal iconSize = 13;
constexpr qreal iconGap = 6;
constexpr qreal removeSize = 26;
constexpr qreal removeInset = 4;
constexpr int elideRight = 1; // Text.ElideRight

QString tr(const char* text) {
    return QCoreApplication::translate("ZVWordRow", text);
}

QColor secondary(bool dark) {
    return ZVPalette::forScheme(dark ? ColorScheme::dark : ColorScheme::light)->zvTextSecondary();
}

QColor wordColor(bool dark) {
    return ZVPalette::forScheme(dark ? ColorScheme::dark : ColorScheme::light)
        ->color(ZVTextStyle::bodyMedium().color());
}

// The word's style as a Text item of it lays the word out: its font, and its fixed line height
// (none when the style has no line spacing of its own).
const QFont& wordFont() {
    static const QFont font = textItemFont(ZVTextStyle::bodyMedium());
    return font;
}
qreal wordLineHeight() {
    static const qreal height =
        ZVTextStyle::bodyMedium().lineSpacing() > 0 ? ZVTextStyle::bodyMedium().textLineHeight() : 0;
    return height;
}

} // namespace detail_WordRowItem

ZVWordRowLine::ZVWordRowLine(QQuickItem* parent, const QFont& font, qreal fixedLineHeight)
    : ZVWindowPaintedItem(parent), font_(font), fixedLineHeight_(fixedLineHeight) {
    setObjectName(QStringLiteral("word"));
    setAntialiasing(true);
    // Drawn from its exact place, as a Text item draws.
    setWholePixelPlacement(false);
    setText(QString());
}

void ZVWordRowLine::setText(const QString& text) {
    if (text == text_ && !line_.glyphs.isEmpty())
        return;
    text_ = text;
    line_ = layOutLine(text_, font_);
    // A Text item of a fixed line height is as high as that line; otherwise as its line, or as the
    // font's line when it is empty.
    const qreal height = fixedLineHeight_ > 0 ? fixedLineHeight_
                         : text_.isEmpty()    ? std::ceil(QFontMetricsF(font_).height())
                                              : line_.height;
    setImplicitSize(line_.width, height);
    update();
    Q_EMIT textChanged();
}

void ZVWordRowLine::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void ZVWordRowLine::placeText(QPointF origin, const QRectF& area) {
    const QRectF text(origin - QPointF(kMargin, kMargin),
                      QSizeF(implicitWidth() + 2 * kMargin, implicitHeight() + 2 * kMargin));
    const QRectF covered = text.united(area);
    setPosition(covered.topLeft());
    setSize(covered.size());
    const QPointF inItem = origin - covered.topLeft();
    if (inItem != textOrigin_) {
        textOrigin_ = inItem;
        update();
    }
}

void ZVWordRowLine::paint(QPainter* painter) {
    painter->setPen(color_);
    for (const QGlyphRun& glyphs : std::as_const(line_.glyphs))
        painter->drawGlyphRun(textOrigin_, glyphs);
}

ZVWordRow::ZVWordRow(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
    setAcceptHoverEvents(true);
    setImplicitHeight(kHeight);
    setHeight(kHeight);
}

ZVWordRow::~ZVWordRow() = default;

void ZVWordRow::setWord(const QString& word) {
    assign(word, learned_, heardAs_);
}

void ZVWordRow::setLearned(bool learned) {
    assign(word_, learned, heardAs_);
}

void ZVWordRow::setHeardAs(const QString& heardAs) {
    assign(word_, learned_, heardAs);
}

void ZVWordRow::setModelData(const QVariant& entry) {
    const QVariantMap fields = entry.metaType() == QMetaType::fromType<QJSValue>()
                                   ? entry.value<QJSValue>().toVariant().toMap()
                                   : entry.toMap();
    modelData_ = entry;
    assign(fields.value(QStringLiteral("word")).toString(), fields.value(QStringLiteral("learned")).toBool(),
           fields.value(QStringLiteral("heardAs")).toString());
    Q_EMIT modelDataChanged();
}

void ZVWordRow::assign(const QString& word, bool learned, const QString& heardAs) {
    const bool wordChanges = word_ != word;
    const bool learnedChanges = learned_ != learned;
    const bool heardAsChanges = heardAs_ != heardAs;
    if (!wordChanges && !learnedChanges && !heardAsChanges)
        return;
    word_ = word;
    learned_ = learned;
    heardAs_ = heardAs;
    if (wordChanges) {
        if (wordText_)
            wordText_->setText(word_);
        accessibility_.setName(word_);
    }
    if (learnedChanges && remove_)
        remove_->setProperty("tooltip", removeLabel());
    if (learnedChanges || heardAsChanges)
        makeNote();
    if (wordChanges)
        Q_EMIT wordChanged();
    if (learnedChanges)
        Q_EMIT learnedChanged();
    if (heardAsChanges)
        Q_EMIT heardAsChanged();
    relayout();
}

QString ZVWordRow::removeLabel() const {
    return learned_ ? QCoreApplication::translate("ZVWordRow", "Vergessen")
                    : QCoreApplication::translate("ZVWordRow", "Entfernen");
}

void ZVWordRow::componentComplete() {
    QQuickItem::componentComplete();
    env_ = ZVEnv::of(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVWordRow::restyle);
    accessibility_.attachWhenActive(this, QAccessible::ListItem);
    accessibility_.setName(word_);
    accessibility_.connectAction(SIGNAL(pressAction()), this, SIGNAL(action()));
    const bool dark = env_ && env_->dark();
    plate_ = makeQmlChild(this, QStringLiteral("ZelvanVoice.Components"), QStringLiteral("ZVHoverPlate"),
                          {{QStringLiteral("radius"), 10}});
    // The plate is in the scene only while it shows: as long as its opacity is nought it draws
    // nothing, and its nodes would go with every row the glossary moves. It goes once it has faded.
    if (plate_) {
        plate_->setVisible(false);
        connect(plate_, &QQuickItem::opacityChanged, this, [this] {
            if (!hovered_ && plate_->opacity() <= 0)
                plate_->setVisible(false);
        });
    }
    wordText_ = new ZVWordRowLine(this, detail_WordRowItem::wordFont(), detail_WordRowItem::wordLineHeight());
    wordText_->setColor(detail_WordRowItem::wordColor(dark));
    wordText_->setText(word_);
    makeNote();
    followHover();
    relayout();
}

void ZVWordRow::makeNote() {
    using namespace detail_WordRowItem;
    if (!isComponentComplete() || note_ || !noted())
        return;
    const bool dark = env_ && env_->dark();
    note_ = new QQuickItem(this);
    note_->setObjectName(QStringLiteral("heardAsNote"));
    noteIcon_ = makeCompletedChild<ZVIconView>(note_, [dark](ZVIconView* icon) {
        icon->setIcon(QStringLiteral("zv-learn"));
        icon->setSize(iconSize);
        icon->setColor(secondary(dark));
    });
    // Made as the row's child, for the row's context, then moved into the note.
    heardAsText_ = makeStyledText(
        this, ZVTextStyle::note(), dark,
        {{QStringLiteral("objectName"), QStringLiteral("heardAs")},
         {QStringLiteral("text"), QCoreApplication::translate("ZVWordRow", "gehört als %1").arg(heardAs_)},
         {QStringLiteral("elide"), elideRight},
         {QStringLiteral("maximumLineCount"), 1}},
        true);
    if (!heardAsText_) {
        delete note_;
        note_ = nullptr;
        noteIcon_ = nullptr;
        return;
    }
    heardAsText_->setParentItem(note_);
    {
        connect(heardAsText_, &QQuickItem::implicitWidthChanged, this, &ZVWordRow::relayout);
        connect(heardAsText_, &QQuickItem::implicitHeightChanged, this, &ZVWordRow::relayout);
    }
}

void ZVWordRow::restyle() {
    const bool dark = env_ && env_->dark();
    if (wordText_)
        wordText_->setColor(detail_WordRowItem::wordColor(dark));
    recolorStyledText(heardAsText_, ZVTextStyle::note(), dark);
    if (noteIcon_)
        noteIcon_->setColor(detail_WordRowItem::secondary(dark));
}

void ZVWordRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void ZVWordRow::hoverEnterEvent(QHoverEvent* event) {
    QQuickItem::hoverEnterEvent(event);
    setHovered(true);
}

void ZVWordRow::hoverLeaveEvent(QHoverEvent* event) {
    QQuickItem::hoverLeaveEvent(event);
    if (pointerLeftItem(*this, *event))
        setHovered(false);
}

bool ZVWordRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == remove_.data() && event->type() == QEvent::HoverLeave &&
        pointerLeftItem(*this, *static_cast<QHoverEvent*>(event)))
        setHovered(false);
    return QQuickItem::eventFilter(watched, event);
}

void ZVWordRow::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    Q_EMIT hoveredChanged();
    followHover();
}

// The plate shows and the remove button exists while the pointer is over the row.
void ZVWordRow::followHover() {
    using namespace detail_WordRowItem;
    if (!isComponentComplete())
        return;
    if (plate_) {
        if (hovered_)
            plate_->setVisible(true);
        plate_->setProperty("shown", hovered_);
        if (!hovered_ && plate_->opacity() <= 0)
            plate_->setVisible(false);
    }
    if (!hovered_) {
        // Later, as the button may be in the middle of its own event.
        if (remove_) {
            remove_->setVisible(false);
            remove_->deleteLater();
            remove_.clear();
        }
        return;
    }
    if (remove_)
        return;
    remove_ = makeQmlChild(this, QStringLiteral("ZelvanVoice.Components"), QStringLiteral("ZVIconButton"),
                           {{QStringLiteral("objectName"), QStringLiteral("removeWord")},
                            {QStringLiteral("iconName"), QStringLiteral("zv-x")},
                            {QStringLiteral("tooltip"), removeLabel()},
                            {QStringLiteral("size"), removeSize}});
    if (remove_) {
        connect(remove_, SIGNAL(activated()), this, SIGNAL(action()));
        remove_->installEventFilter(this);
        remove_->setSize(QSizeF(removeSize, removeSize));
    }
    relayout();
}

void ZVWordRow::relayout() {
    using namespace detail_WordRowItem;
    if (!isComponentComplete() || !wordText_)
        return;
    const qreal w = width();
    const qreal h = height();
    const qreal wordWidth = wordText_->implicitWidth();
    const qreal wordHeight = wordText_->implicitHeight();
    qreal lineHeight = wordHeight;
    qreal noteWidth = 0;
    const bool noted = this->noted() && note_;
    if (note_)
        note_->setVisible(noted);
    if (noted) {
        const bool heard = !heardAs_.isEmpty();
        heardAsText_->setProperty("text",
                                  QCoreApplication::translate("ZVWordRow", "gehört als %1").arg(heardAs_));
        heardAsText_->setVisible(heard);
        const qreal heardWidth =
            std::min(heardAsText_->implicitWidth(),
                     std::max<qreal>(0, w - textX - trailing - wordWidth - noteGap - 19));
        heardAsText_->setWidth(heardWidth);
        const qreal heardHeight = heard ? heardAsText_->implicitHeight() : 0;
        const qreal noteHeight = std::max(iconSize, heardHeight);
        noteWidth = iconSize + (heard ? iconGap + heardWidth : 0);
        noteIcon_->setPosition(QPointF(0, anchoredCentre(noteHeight, iconSize)));
        heardAsText_->setPosition(
            QPointF(iconSize + iconGap, anchoredCentre(noteHeight, heardAsText_->implicitHeight())));
        note_->setSize(QSizeF(noteWidth, noteHeight));
        lineHeight = std::max(lineHeight, noteHeight);
    }
    const qreal lineY = anchoredCentre(h, lineHeight);
    wordText_->placeText(QPointF(textX, lineY + anchoredCentre(lineHeight, wordHeight)), QRectF(0, 0, w, h));
    if (noted)
        note_->setPosition(
            QPointF(textX + wordWidth + noteGap, lineY + anchoredCentre(lineHeight, note_->height())));
    setImplicitWidth(textX + wordWidth + (noted ? noteGap + noteWidth : 0) + trailing);
    if (plate_) {
        plate_->setPosition(QPointF(0, 0));
        plate_->setSize(QSizeF(w, h));
    }
    if (remove_)
        remove_->setPosition(QPointF(w - removeInset - removeSize, anchoredCentre(h, removeSize)));
}

} // namespace zv
