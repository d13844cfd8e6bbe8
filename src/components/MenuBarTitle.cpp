#include "components/MenuBarTitle.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_MenuBarTitle {

// Every main window shows the same few titles in one font: each is shaped once and its glyphs
// kept (main thread only). Another font, or a change of the application's fonts, lays them out
// anew.
const TextLine& laidOutTitle(const QString& title, const QFont& font) {
    static auto* const titles = new KeptLines(64);
    return titles->line(title, font);
}

} // namespace detail_MenuBarTitle

ZVMenuBarTitle::ZVMenuBarTitle(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    // Titles follow each other at the text's natural widths: drawn from where they stand, as
    // labels are.
    setWholePixelPlacement(false);
    setImplicitSize(kMinimum, kMinimum);
}

void ZVMenuBarTitle::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    if (isComponentComplete())
        layOut();
    Q_EMIT textChanged();
}

void ZVMenuBarTitle::setFont(const QFont& font) {
    if (font_ == font)
        return;
    font_ = font;
    if (isComponentComplete())
        layOut();
    Q_EMIT fontChanged();
}

void ZVMenuBarTitle::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void ZVMenuBarTitle::setHighlight(const QColor& highlight) {
    if (highlight_ == highlight)
        return;
    highlight_ = highlight;
    update();
    Q_EMIT highlightChanged();
}

void ZVMenuBarTitle::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    setAccessibleRole(role_);
    layOut();
}

void ZVMenuBarTitle::setAccessibleRole(QAccessible::Role role) {
    role_ = role;
    accessibility_.attachWhenActive(this, role);
    accessibility_.setName(text_);
}

void ZVMenuBarTitle::layOut() {
    line_ = detail_MenuBarTitle::laidOutTitle(text_, font_);
    // As a label of the text's natural size inside the padding.
    setImplicitSize(std::max(kMinimum, kLeading + line_.width + kTrailing),
                    std::max(kMinimum, line_.height + 2 * kVertical));
    accessibility_.setName(text_);
    update();
}

// Everything `paint` below reads.
QByteArray ZVMenuBarTitle::pictureKey() const {
    return PictureKey()
        .add(window() ? window()->effectiveDevicePixelRatio() : 1.0)
        .add(text_)
        .add(font_)
        .add(color_)
        .add(highlight_)
        .take();
}

void ZVMenuBarTitle::paint(QPainter* painter) {
    if (highlight_.alpha() > 0)
        painter->fillRect(QRectF(0, 0, width(), height()), highlight_);
    if (line_.glyphs.isEmpty())
        return;
    painter->setPen(color_);
    const qreal inner = height() - 2 * kVertical;
    const QPointF origin(kLeading, kVertical + (inner - line_.height) / 2);
    for (const QGlyphRun& glyphs : line_.glyphs)
        painter->drawGlyphRun(origin, glyphs);
}

} // namespace zv
