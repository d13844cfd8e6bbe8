#pragma once
// ZVMenuBar: the main window's menu bar as one item — its titles side by side on the bar's `fill`,
// each laid out by a ZVMenuBarTitle and all drawn by the bar in one picture, a title's highlight
// behind it filling the title, and one menu per title, made from `menu` when it first opens and
// kept until the bar drops its menus: a window whose menus are never opened makes none. It acts as
// the style's menu bar does. The pointer: a title under it is highlighted; a click opens the
// title's menu and a second click closes it again (the title keeps the keyboard focus); while a
// menu is open, the pointer moving onto another title opens that one's menu instead. The keys,
// while a menu is open: Left and Right open the neighbouring menu (round the ends), Up on the
// menu's first item (or in a menu without a current item) closes it and leaves its title
// highlighted with the keyboard focus. With a title focused: Left and Right move the highlight,
// Down opens the highlighted menu at its first item, Escape takes the highlight away and gives the
// focus back. A menu closed in any other way (Escape, a click outside it or on its title, a chosen
// item) leaves the bar ready to open a menu on the next click and gives the focus back to the
// item that had it before the bar's menus took it, which is also what the editing commands act
// on while the bar holds the focus. Assistive technology reads the bar, and each title by its
// text, as a menu bar, as it reads the style's bar.

#include "components/ControlAccessibility.h"
#include "components/FillPicture.h"
#include "components/WindowPaintedItem.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlComponent;

namespace zv {

class ZVMenuBarTitle;

// The base named in full: the QML type registry reads the name as written.
class ZVMenuBar : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList titles READ titles WRITE setTitles NOTIFY titlesChanged)
    Q_PROPERTY(int count READ count NOTIFY titlesChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    // The bar's fill, the titles' text and the highlight under the current title.
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QColor highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    // How a menu is made: a Menu, given its title; the bar places it under its title.
    Q_PROPERTY(QQmlComponent* menu READ menu WRITE setMenu NOTIFY menuChanged)
    // The highlighted title, -1 for none.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

public:
    static constexpr qreal kHeight = 40;

    explicit ZVMenuBar(QQuickItem* parent = nullptr);
    ~ZVMenuBar() override;

    QStringList titles() const { return titles_; }
    void setTitles(const QStringList& titles);
    int count() const { return int(titles_.size()); }
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QColor highlight() const { return highlight_; }
    void setHighlight(const QColor& highlight);
    QQmlComponent* menu() const { return component_; }
    void setMenu(QQmlComponent* component);
    int currentIndex() const { return current_; }

    // The menu of the title at `index` once it has been made, else null.
    Q_INVOKABLE QObject* menuAt(int index) const;
    // The item that draws the title at `index`.
    Q_INVOKABLE QQuickItem* titleAt(int index) const;
    // The place of the title whose menu `menu` is, -1 for none.
    Q_INVOKABLE int indexOfMenu(QObject* menu) const;
    // Lets go of every menu made so far (an open one closes first): each title's menu is made
    // afresh when it next opens, from what its menu holds then.
    void dropMenus();
    // What the editing commands act on: the item with the window's keyboard focus, or, while the
    // bar or one of its menus holds it, the item that had it before; null for none.
    Q_INVOKABLE QQuickItem* editTarget() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void titlesChanged();
    void fontChanged();
    void fillChanged();
    void textColorChanged();
    void highlightChanged();
    void menuChanged();
    void currentIndexChanged();

protected:
    void componentComplete() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private Q_SLOTS:
    // From the made menus (their type is the style's, reached through its signals).
    void menuAboutToShow();
    void menuAboutToHide();
    void menuClosed();

private:
    struct Entry {
        ZVMenuBarTitle* title = nullptr;
        QPointer<QObject> menu;
    };

    void layOut();
    // Whether the title at `index` shows the highlight.
    bool lit(int index) const;
    // Draws the titles (and the highlight) over the fill.
    void drawTitles(QPainter* painter) const;
    int titleAt(QPointF position) const;
    void hoverTo(int index);
    QObject* madeMenu(int index);
    bool menuOpen(int index) const;
    void setMenuOpen(int index, bool open);
    bool anyMenuOpen() const;
    void watchWindowKeys(bool on);
    // Whether `item` is the bar, one of its titles or part of one of its menus.
    bool holdsFocusItem(const QQuickItem* item) const;
    // Gives the keyboard focus back to the item that had it before the bar's menus took it.
    void giveFocusBack();

    // The style's bar, step by step.
    void activate(int index);
    void setLit(int index, bool lit);
    // `fromKeys`: the keyboard closes the menu, and its title takes the focus.
    void toggleCurrentMenu(bool visible, bool selectFirst, bool fromKeys = false);
    void triggered(int index);
    void activateNext();
    void activatePrevious();

    QStringList titles_;
    QFont font_;
    QColor fill_;
    QColor textColor_;
    QColor highlight_ = Qt::transparent;
    QPointer<QQmlComponent> component_;
    std::vector<Entry> entries_;
    ControlAccessibility accessibility_;
    int current_ = -1;
    int lit_ = -1; // the highlighted title
    int hovered_ = -1;
    int pressed_ = -1;
    bool pressedInside_ = false;
    // A menu is shown for the current title, or about to be when one is highlighted.
    bool popupMode_ = false;
    // The bar itself is showing or hiding a menu: its closing leaves the highlight as it is.
    bool triggering_ = false;
    // A key the bar hands on to the open menu before it acts on it itself.
    bool forwarding_ = false;
    // The bar closes one menu to open another's.
    bool switching_ = false;
    // The keyboard closes the current menu onto its title, which keeps the focus.
    bool titleTakesFocus_ = false;
    QPointer<QQuickWindow> watchedWindow_;
    // The item that had the keyboard focus before a menu of the bar opened.
    QPointer<QQuickItem> focusBefore_;
};

} // namespace zv
