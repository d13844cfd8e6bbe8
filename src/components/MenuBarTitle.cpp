#include "components/MenuBarTitle.h"

#include <algorithm>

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

ZVMenuBarTitle::ZVMenuBarTitle(QQuickItem* parent) : QQuickItem(parent) {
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

void ZVMenuBarTitle::componentComplete() {
    QQuickItem::componentComplete();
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
}

QPointF ZVMenuBarTitle::lineOrigin() const {
    const qreal inner = height() - 2 * kVertical;
    return QPointF(kLeading, kVertical + (inner - line_.height) / 2);
}

} // namespace zv
