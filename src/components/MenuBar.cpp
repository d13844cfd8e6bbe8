#include "components/MenuBar.h"

#include "components/MenuBarTitle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStyleHints>

#include <utility>

namespace zv {

ZVMenuBar::ZVMenuBar(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    // Titles follow each other at the text's natural widths: drawn from where they stand, as
    // labels are.
    setWholePixelPlacement(false);
    // A scope for its titles' keyboard focus, as the style's bar is.
    setFlag(ItemIsFocusScope);
    // The pointer lights titles where the desktop shows hover effects, as the style's controls do.
    QStyleHints* hints = QGuiApplication::styleHints();
    setAcceptHoverEvents(hints->useHoverEffects());
    connect(hints, &QStyleHints::useHoverEffectsChanged, this, [this](bool on) {
        setAcceptHoverEvents(on);
        if (!on)
            hoverTo(-1);
    });
    setAcceptedMouseButtons(Qt::LeftButton);
    setImplicitHeight(kHeight);
}

ZVMenuBar::~ZVMenuBar() {
    watchWindowKeys(false);
}

void ZVMenuBar::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::MenuBar);
    layOut();
}

void ZVMenuBar::setTitles(const QStringList& titles) {
    if (titles_ == titles)
        return;
    titles_ = titles;
    // A title that goes takes its menu with it; the others keep theirs, under their new titles.
    while (entries_.size() > std::size_t(titles_.size())) {
        Entry& last = entries_.back();
        if (current_ == int(entries_.size()) - 1) {
            current_ = lit_ = -1;
            popupMode_ = false;
            Q_EMIT currentIndexChanged();
        }
        if (hovered_ == int(entries_.size()) - 1)
            hovered_ = -1;
        if (pressed_ == int(entries_.size()) - 1)
            pressed_ = -1;
        if (last.menu)
            last.menu->deleteLater();
        delete last.title;
        entries_.pop_back();
    }
    for (int i = 0; i < int(titles_.size()); ++i) {
        if (std::size_t(i) >= entries_.size()) {
            auto* title = new ZVMenuBarTitle(this);
            title->setFont(font_);
            title->setText(titles_.at(i));
            // Read as the style reads its bar's titles.
            title->setAccessibleRole(QAccessible::MenuBar);
            entries_.push_back({title, {}});
        }
        Entry& entry = entries_[std::size_t(i)];
        entry.title->setText(titles_.at(i));
        if (entry.menu)
            entry.menu->setProperty("title", titles_.at(i));
    }
    layOut();
    Q_EMIT titlesChanged();
}

void ZVMenuBar::setFont(const QFont& font) {
    if (font_ == font)
        return;
    font_ = font;
    for (const Entry& entry : entries_)
        entry.title->setFont(font_);
    layOut();
    Q_EMIT fontChanged();
}

void ZVMenuBar::setFill(const QColor& fill) {
    if (fill_ == fill)
        return;
    fill_ = fill;
    // An opaque bar hides what lies below it.
    setOpaquePainting(fill_.isValid() && fill_.alpha() == 255);
    update();
    Q_EMIT fillChanged();
}

void ZVMenuBar::setTextColor(const QColor& color) {
    if (textColor_ == color)
        return;
    textColor_ = color;
    update();
    Q_EMIT textColorChanged();
}

void ZVMenuBar::setHighlight(const QColor& highlight) {
    if (highlight_ == highlight)
        return;
    highlight_ = highlight;
    update();
    Q_EMIT highlightChanged();
}

void ZVMenuBar::setMenu(QQmlComponent* component) {
    if (component_ == component)
        return;
    component_ = component;
    Q_EMIT menuChanged();
}

QObject* ZVMenuBar::menuAt(int index) const {
    if (index < 0 || std::size_t(index) >= entries_.size())
        return nullptr;
    return entries_[std::size_t(index)].menu;
}

QQuickItem* ZVMenuBar::titleAt(int index) const {
    if (index < 0 || std::size_t(index) >= entries_.size())
        return nullptr;
    return entries_[std::size_t(index)].title;
}

int ZVMenuBar::indexOfMenu(QObject* menu) const {
    for (int i = 0; menu && i < int(entries_.size()); ++i) {
        if (entries_[std::size_t(i)].menu == menu)
            return i;
    }
    return -1;
}

void ZVMenuBar::dropMenus() {
    for (int i = 0; i < int(entries_.size()); ++i) {
        QPointer<QObject>& menu = entries_[std::size_t(i)].menu;
        if (!menu)
            continue;
        setMenuOpen(i, false);
        // Its signals go with it: the bar hears nothing more of a menu it dropped.
        menu->disconnect(this);
        menu->deleteLater();
        menu = nullptr;
    }
    watchWindowKeys(false);
}

QQuickItem* ZVMenuBar::editTarget() const {
    QQuickItem* focus = window() ? window()->activeFocusItem() : nullptr;
    if (focus && !holdsFocusItem(focus))
        return focus;
    return focusBefore_;
}

bool ZVMenuBar::holdsFocusItem(const QQuickItem* item) const {
    // A menu's parts lie in its pop-up item, the parent of its list.
    std::vector<const QQuickItem*> popups;
    for (const Entry& entry : entries_)
        if (entry.menu)
            if (const auto* list = entry.menu->property("contentItem").value<QQuickItem*>())
                popups.push_back(list->parentItem());
    for (const QQuickItem* at = item; at; at = at->parentItem())
        if (at == this || std::find(popups.begin(), popups.end(), at) != popups.end())
            return true;
    return false;
}

void ZVMenuBar::giveFocusBack() {
    if (focusBefore_ && focusBefore_->window() == window() && focusBefore_->isVisible())
        focusBefore_->forceActiveFocus();
    // Without one (or where it is a scope around the bar), the window's content takes it.
    if (hasActiveFocus())
        setFocus(false);
}

void ZVMenuBar::layOut() {
    // The titles follow each other at their own widths, as in a row, all as high as the highest.
    qreal x = 0;
    qreal height = kHeight;
    for (const Entry& entry : entries_)
        height = std::max(height, entry.title->implicitHeight());
    for (const Entry& entry : entries_) {
        entry.title->setPosition(QPointF(x, 0));
        entry.title->setSize(QSizeF(entry.title->implicitWidth(), height));
        x += entry.title->implicitWidth();
        if (entry.menu)
            entry.menu->setProperty("y", height);
    }
    setImplicitHeight(height);
    update();
}

bool ZVMenuBar::lit(int index) const {
    // A title shows the highlight while it is the current one and while it is held down.
    return index == lit_ || (index == pressed_ && pressedInside_);
}

int ZVMenuBar::titleAt(QPointF position) const {
    for (int i = 0; i < int(entries_.size()); ++i) {
        const ZVMenuBarTitle* title = entries_[std::size_t(i)].title;
        if (title->contains(title->mapFromItem(this, position)))
            return i;
    }
    return -1;
}

void ZVMenuBar::drawTitles(QPainter* painter) const {
    painter->setPen(textColor_);
    for (int i = 0; i < int(entries_.size()); ++i) {
        const ZVMenuBarTitle* title = entries_[std::size_t(i)].title;
        if (lit(i) && highlight_.alpha() > 0)
            painter->fillRect(QRectF(title->position(), title->size()), highlight_);
        const QPointF origin = title->position() + title->lineOrigin();
        for (const QGlyphRun& glyphs : title->line().glyphs)
            painter->drawGlyphRun(origin, glyphs);
    }
}

void ZVMenuBar::paint(QPainter* painter) {
    if (fill_.isValid())
        painter->fillRect(QRectF(0, 0, width(), height()), fill_);
    if (entries_.empty())
        return;
    // Every window's bar shows the same titles: put in place from the picture drawn once, unless
    // the fill lets what lies below show through.
    const ZVMenuBarTitle* last = entries_.back().title;
    const QRectF titles(0, 0, last->x() + last->width(), height());
    if (!opaquePainting()) {
        drawTitles(painter);
        return;
    }
    PictureKey key;
    key.add(font_).add(textColor_).add(highlight_);
    for (int i = 0; i < int(entries_.size()); ++i) {
        const ZVMenuBarTitle* title = entries_[std::size_t(i)].title;
        key.add(title->text()).add(title->x()).add(title->width()).add(lit(i));
    }
    static auto* const kept = new FillPicture;
    paintOverFill(painter, titles, fill_, key.take(), *kept,
                  [this](QPainter* drawing) { drawTitles(drawing); });
}

void ZVMenuBar::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QObject* ZVMenuBar::madeMenu(int index) {
    if (index < 0 || std::size_t(index) >= entries_.size())
        return nullptr;
    Entry& entry = entries_[std::size_t(index)];
    if (entry.menu || !component_)
        return entry.menu;
    QQmlContext* context = component_->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject* menu = component_->beginCreate(context);
    if (!menu) {
        qWarning("%s", qPrintable(component_->errorString()));
        return nullptr;
    }
    menu->setParent(this);
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    menu->setProperty("title", titles_.value(index));
    menu->setProperty("parent", QVariant::fromValue(static_cast<QQuickItem*>(entry.title)));
    menu->setProperty("y", entry.title->height());
    component_->completeCreate();
    entry.menu = menu;
    connect(menu, SIGNAL(aboutToShow()), this, SLOT(menuAboutToShow()));
    connect(menu, SIGNAL(aboutToHide()), this, SLOT(menuAboutToHide()));
    connect(menu, SIGNAL(closed()), this, SLOT(menuClosed()));
    return menu;
}

bool ZVMenuBar::menuOpen(int index) const {
    const QObject* menu = menuAt(index);
    return menu && menu->property("visible").toBool();
}

bool ZVMenuBar::anyMenuOpen() const {
    for (int i = 0; i < int(entries_.size()); ++i)
        if (menuOpen(i))
            return true;
    return false;
}

void ZVMenuBar::setMenuOpen(int index, bool open) {
    QObject* menu = open ? madeMenu(index) : menuAt(index);
    if (menu)
        menu->setProperty("visible", open);
}

void ZVMenuBar::menuAboutToShow() {
    // The menu takes the focus as it opens: what had it before, outside the bar, gets it back.
    if (QQuickItem* focus = window() ? window()->activeFocusItem() : nullptr; focus && !holdsFocusItem(focus))
        focusBefore_ = focus;
    watchWindowKeys(true);
}

void ZVMenuBar::menuAboutToHide() {
    // A menu that closes by itself (Escape, the pointer elsewhere, its chosen item) ends the bar's
    // showing of menus, unless the bar itself is switching menus: the next click on a title opens
    // its menu again. The highlight goes with it, unless the pointer rests on the current title.
    if (triggering_ || current_ < 0 || lit_ != current_)
        return;
    popupMode_ = false;
    if (hovered_ != current_)
        activate(-1);
}

void ZVMenuBar::menuClosed() {
    if (switching_ || anyMenuOpen())
        return;
    watchWindowKeys(false);
    // A title the keyboard closed the menu onto keeps the focus; otherwise it goes back.
    const bool titleKeepsFocus = std::exchange(titleTakesFocus_, false);
    if (!titleKeepsFocus)
        giveFocusBack();
}

void ZVMenuBar::watchWindowKeys(bool on) {
    QQuickWindow* target = on ? window() : nullptr;
    if (watchedWindow_ == target)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = target;
    if (watchedWindow_)
        watchedWindow_->installEventFilter(this);
}

bool ZVMenuBar::eventFilter(QObject* watched, QEvent* event) {
    if (forwarding_ || watched != watchedWindow_ || event->type() != QEvent::KeyPress)
        return ZVWindowPaintedItem::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int open = current_ >= 0 && menuOpen(current_) ? current_ : -1;
    if (open < 0 || (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right && key->key() != Qt::Key_Up))
        return ZVWindowPaintedItem::eventFilter(watched, event);
    // The open menu has the key first; what it leaves, the bar takes: Left and Right, which a
    // menu without submenus does not use, and Up on the menu's first item.
    QObject* menu = menuAt(open);
    const int before = menu->property("currentIndex").toInt();
    forwarding_ = true;
    QCoreApplication::sendEvent(watched, event);
    forwarding_ = false;
    if (key->key() == Qt::Key_Up) {
        if (menu->property("visible").toBool() && menu->property("currentIndex").toInt() == before)
            toggleCurrentMenu(false, false, true);
    } else if (!key->isAccepted()) {
        if (key->key() == Qt::Key_Left)
            activatePrevious();
        else
            activateNext();
    }
    return true;
}

void ZVMenuBar::activate(int index) {
    if (current_ == index)
        return;
    const int previous = current_;
    if (previous >= 0) {
        // Unlit before its menu closes, so that the closing menu leaves the bar's state alone.
        setLit(previous, false);
        if (popupMode_) {
            switching_ = index >= 0;
            setMenuOpen(previous, false);
            switching_ = false;
        }
    }
    if (index >= 0) {
        setLit(index, true);
        if (popupMode_)
            setMenuOpen(index, true);
    }
    current_ = index;
    Q_EMIT currentIndexChanged();
}

void ZVMenuBar::setLit(int index, bool lit) {
    if (lit)
        lit_ = index;
    else if (lit_ == index)
        lit_ = -1;
    update();
}

void ZVMenuBar::toggleCurrentMenu(bool visible, bool selectFirst, bool fromKeys) {
    if (current_ < 0 || visible == popupMode_)
        return;
    triggering_ = true;
    popupMode_ = visible;
    // Its title takes the focus before the menu closes, which then leaves it there.
    if (!visible && fromKeys) {
        titleTakesFocus_ = true;
        entries_[std::size_t(current_)].title->forceActiveFocus();
    }
    setMenuOpen(current_, visible);
    if (visible && selectFirst) {
        if (QObject* menu = menuAt(current_))
            menu->setProperty("currentIndex", 0);
    }
    triggering_ = false;
}

void ZVMenuBar::triggered(int index) {
    if (index == current_) {
        toggleCurrentMenu(!popupMode_, false);
        return;
    }
    popupMode_ = true;
    activate(index);
}

void ZVMenuBar::activateNext() {
    int index = current_;
    if (index >= count() - 1)
        index = -1;
    activate(index + 1);
}

void ZVMenuBar::activatePrevious() {
    int index = current_;
    if (index <= 0)
        index = count();
    activate(index - 1);
}

void ZVMenuBar::hoverTo(int index) {
    if (hovered_ == index)
        return;
    hovered_ = index;
    // A title the pointer comes onto becomes the current one, and opens its menu while one is open.
    if (index >= 0 && index != current_)
        activate(index);
}

void ZVMenuBar::hoverEnterEvent(QHoverEvent* event) {
    hoverTo(titleAt(event->position()));
}

void ZVMenuBar::hoverMoveEvent(QHoverEvent* event) {
    hoverTo(titleAt(event->position()));
}

void ZVMenuBar::hoverLeaveEvent(QHoverEvent*) {
    hoverTo(-1);
    if (!popupMode_ && current_ >= 0)
        activate(-1);
}

void ZVMenuBar::mousePressEvent(QMouseEvent* event) {
    const int index = titleAt(event->position());
    if (index < 0) {
        event->ignore();
        return;
    }
    pressed_ = index;
    pressedInside_ = true;
    update();
}

void ZVMenuBar::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ < 0)
        return;
    const ZVMenuBarTitle* title = entries_[std::size_t(pressed_)].title;
    const bool inside = title->contains(title->mapFromItem(this, event->position()));
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        update();
    }
}

void ZVMenuBar::mouseReleaseEvent(QMouseEvent* event) {
    const int index = pressed_;
    if (index < 0)
        return;
    mouseMoveEvent(event);
    const bool clicked = pressedInside_;
    pressed_ = -1;
    pressedInside_ = false;
    update();
    // A title opens or closes its menu when it is clicked, as a button is.
    if (clicked)
        triggered(index);
}

void ZVMenuBar::mouseUngrabEvent() {
    pressed_ = -1;
    pressedInside_ = false;
    update();
}

void ZVMenuBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        toggleCurrentMenu(false, false, true);
        break;
    case Qt::Key_Down:
        toggleCurrentMenu(true, true);
        break;
    case Qt::Key_Left:
        activatePrevious();
        break;
    case Qt::Key_Right:
        activateNext();
        break;
    case Qt::Key_Escape:
        if (current_ >= 0) {
            activate(-1);
            // The bar gives up the keyboard focus, to the item that had it before.
            if (hasActiveFocus())
                giveFocusBack();
            break;
        }
        event->ignore();
        return;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void ZVMenuBar::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Escape:
        event->accept();
        break;
    default:
        event->ignore();
        break;
    }
}

} // namespace zv
