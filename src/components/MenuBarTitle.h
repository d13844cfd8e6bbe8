#pragma once
// ZVMenuBarTitle: a title of the window's menu bar as the bar lays it out — its text in `font`,
// 12 points in from the leading edge and centred in the 6-point padding above and below (16 points
// of padding after it), at least 40 by 40 points. It draws nothing itself: the bar draws every
// title, and the highlight of the current one, with its own fill in one picture. The title takes
// the keyboard focus for the bar, holds the title's menu under it, and is what assistive
// technology reads the title from, as the text it shows, as static text or in the role the bar
// gives it. The bar has one for each of its menus in every window; a picture of its own for each
// title costs more than the title itself.

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"

#include <QAccessible>
#include <QFont>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVMenuBarTitle : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)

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

    // What assistive technology reads the title as, named by its text (static text unless set);
    // its accessibility object is made once assistive technology is active.
    void setAccessibleRole(QAccessible::Role role);

    // The text as laid out, and where its line starts in the title.
    const TextLine& line() const { return line_; }
    QPointF lineOrigin() const;

Q_SIGNALS:
    void textChanged();
    void fontChanged();

protected:
    void componentComplete() override;

private:
    void layOut();

    QString text_;
    QFont font_;
    TextLine line_;
    ControlAccessibility accessibility_;
    QAccessible::Role role_ = QAccessible::StaticText;
};

} // namespace zv
