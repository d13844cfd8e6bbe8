#pragma once
// ZVMenuBarTitle: what a title of the window's menu bar shows, as one item — its text in `font`
// and `color`, 12 points in from the leading edge and centred in the 6-point padding above and
// below (16 points of padding after it), over a fill of `highlight` (transparent for none) that
// takes the whole title. At least 40 by 40 points. Assistive technology reads it as the text it
// shows, as static text or in the role the bar gives it. The bar has one for each of its menus in
// every window; a label and a panel of their own for each title cost more than the title itself.

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The base named in full: the QML type registry reads the name as written.
class ZVMenuBarTitle : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)

public:
    static constexpr qreal kLeading = 12;
    static constexpr qreal kTrailing = 16;
    static constexpr qreal kVertical = 6;
    static constexpr qreal kMinimum = 40;

    explicit ZVMenuBarTitle(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor highlight() const { return highlight_; }
    void setHighlight(const QColor& highlight);

    // What assistive technology reads the title as, named by its text (static text unless set);
    // its accessibility object is made once assistive technology is active.
    void setAccessibleRole(QAccessible::Role role);

    void paint(QPainter* painter) override;
    // Every window's bar shows the same titles: their pictures are kept (see ZVWindowPaintedItem).
    QByteArray pictureKey() const override;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void highlightChanged();

protected:
    void componentComplete() override;

private:
    void layOut();

    QString text_;
    QFont font_;
    QColor color_;
    QColor highlight_ = Qt::transparent;
    TextLine line_;
    ControlAccessibility accessibility_;
    QAccessible::Role role_ = QAccessible::StaticText;
};

} // namespace zv
