#pragma once
// ZVReadinessMark: the start page hero's line that says whether dictation works now — a dot (green
// when ready, the accent colour otherwise) and the text beside it in white, semibold, drawn by
// one item, 34 high and 8 wider than dot and text. Assistive technology reads it as one static
// text.

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

// The base named in full: the QML type registry reads the name as written.
class ZVReadinessMark : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool ready READ ready WRITE setReady NOTIFY readyChanged)

public:
    static constexpr qreal kHeight = 34;
    static constexpr qreal kDot = 8;
    static constexpr qreal kSpacing = 9;

    explicit ZVReadinessMark(QQuickItem* parent = nullptr);
    ~ZVReadinessMark() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool ready() const { return ready_; }
    void setReady(bool ready);
    // The dot's colour in the current look.
    QColor dotColor() const;

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;

Q_SIGNALS:
    void textChanged();
    void readyChanged();

protected:
    void componentComplete() override;

private:
    void relayout();

    QString text_;
    bool ready_ = false;
    TextLine line_;
    QPointF textAt_;
    QRectF dot_;
    QPointer<ZVEnv> env_;
    ControlAccessibility accessibility_;
};

} // namespace zv
