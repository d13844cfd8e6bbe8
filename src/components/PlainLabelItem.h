#pragma once
// ZVPlainLabel: one line of plain text in a design-system style (its font, its fixed line height
// where it has one, its colour in the window's look), laid out and drawn by the item itself as a
// one-line ZVText shows it, also where its glyphs reach past its box: a Text item costs several times what a
// short heading shows, and pages put some in the main window's first frame. It takes its text's natural width
// and its line's height. Assistive technology reads it as a static text.

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/TextStyle.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

class ZVPlainLabel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(zv::ZVTextStyle textStyle READ textStyle WRITE setTextStyle NOTIFY textStyleChanged)

public:
    explicit ZVPlainLabel(QQuickItem* parent = nullptr);
    ~ZVPlainLabel() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    ZVTextStyle textStyle() const { return style_; }
    void setTextStyle(const ZVTextStyle& style);
    // The colour the text is drawn in, in the current look.
    QColor ink() const;

    // Draws the line, its top left at `origin`.
    void paintLine(QPainter* painter, QPointF origin) const;
    // What `paintLine` shows.
    QByteArray lineKey() const;

Q_SIGNALS:
    void textChanged();
    void textStyleChanged();

protected:
    void componentComplete() override;

private:
    void relayout();

    QString text_;
    ZVTextStyle style_ = ZVTextStyle::body();
    TextLine line_;
    QString lineText_; // what the line's glyphs are of, in `lineFont_`
    QFont lineFont_;
    QPointer<ZVEnv> env_;
    QQuickItem* painting_ = nullptr;
    ControlAccessibility accessibility_;
};

} // namespace zv
