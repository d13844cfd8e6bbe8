#pragma once
// ZVWordmark: the product's symbol, 24 points square, and 8 points after it the product's name
// in the heading style, centred on the symbol, both in the primary text colour — drawn as one
// item. Assistive technology reads it as the name. The sidebar of every main window starts with
// it; a row of a symbol and a label costs several items and a text layout of their own.

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

// The base named in full: the QML type registry reads the name as written.
class ZVWordmark : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static constexpr qreal kSymbol = 24;
    static constexpr qreal kSpacing = 8;

    explicit ZVWordmark(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;

Q_SIGNALS:
    void textChanged();

protected:
    void componentComplete() override;

private:
    void layOut();

    QString text_;
    TextLine line_;
    QFont lineFont_; // the font it is laid out in
    QPointer<ZVEnv> env_;
    ControlAccessibility accessibility_;
};

} // namespace zv
