#pragma once
// ZVWordRow: a word of the dictionary in the glossary — the word, for a learned word or one with a
// heard form the learn icon and "gehört als …", and on hover a remove button ("Vergessen" for a
// learned word, "Entfernen" for one the user added) that reports `action`. 36 high, the hover
// glass behind it. Assistive technology reads it as a list item named by its word, whose press
// action removes it. Laid out by the item itself: the glossary hands its rows new words as they
// scroll, and a row of nested QML items with bindings between them costs several times what its
// text costs; its word is drawn from the glyphs it was shaped with instead of by a Text item.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

namespace zv {

class ZVEnv;
class ZVIconView;

// The word of a ZVWordRow ("word"): one line of plain text drawn as a Text item of the row's
// style draws it. Its implicit size is that Text item's; the item itself covers the row and
// reaches at least `kMargin` past the text on every side, so glyphs that stand out of their
// advance are not cut. Rows edge to edge in a column then have the window redraw one band for
// them as they move, instead of a piece of its own for each word.
class ZVWordRowLine : public ZVWindowPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static constexpr qreal kMargin = 4;

    ZVWordRowLine(QQuickItem* parent, const QFont& font, qreal fixedLineHeight);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // Puts the text's top left corner at `origin` in the parent, the item over `area` (the row's
    // rectangle in the parent) and the text.
    void placeText(QPointF origin, const QRectF& area);
    // Where the text's top left corner is in the item.
    QPointF textOrigin() const { return textOrigin_; }

Q_SIGNALS:
    void textChanged();

protected:
    void paint(QPainter* painter) override;

private:
    QFont font_;
    qreal fixedLineHeight_;
    QString text_;
    QColor color_;
    TextLine line_;
    QPointF textOrigin_{kMargin, kMargin};
};

class ZVWordRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString word READ word WRITE setWord NOTIFY wordChanged)
    Q_PROPERTY(bool learned READ learned WRITE setLearned NOTIFY learnedChanged)
    // The form the recogniser heard, when known.
    Q_PROPERTY(QString heardAs READ heardAs WRITE setHeardAs NOTIFY heardAsChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(QString removeLabel READ removeLabel NOTIFY learnedChanged)
    // The glossary's entry, {word, learned, heardAs}, as the glossary hands it to its rows: a
    // row given another entry takes all three at once, without a binding of its own for each.
    Q_PROPERTY(QVariant modelData READ modelData WRITE setModelData NOTIFY modelDataChanged)

public:
    static constexpr qreal kHeight = 36;

    explicit ZVWordRow(QQuickItem* parent = nullptr);
    ~ZVWordRow() override;

    QString word() const { return word_; }
    void setWord(const QString& word);
    bool learned() const { return learned_; }
    void setLearned(bool learned);
    QString heardAs() const { return heardAs_; }
    void setHeardAs(const QString& heardAs);
    bool hovered() const { return hovered_; }
    QString removeLabel() const;
    QVariant modelData() const { return modelData_; }
    void setModelData(const QVariant& entry);

Q_SIGNALS:
    void wordChanged();
    void learnedChanged();
    void heardAsChanged();
    void hoveredChanged();
    void modelDataChanged();
    void action();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    // The row stays hovered while the pointer is over its remove button (see HoverWithin.h).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool noted() const { return learned_ || !heardAs_.isEmpty(); }
    void setHovered(bool hovered);
    // Makes the note's parts once a word has one, and the remove button while hovered.
    void makeNote();
    void followHover();
    void restyle();
    void relayout();
    // Takes a word, its mark and its heard form, laying the row out once for all that changed.
    void assign(const QString& word, bool learned, const QString& heardAs);

    QVariant modelData_;
    QString word_;
    bool learned_ = false;
    QString heardAs_;
    bool hovered_ = false;
    QPointer<ZVEnv> env_;
    QQuickItem* plate_ = nullptr;
    ZVWordRowLine* wordText_ = nullptr;
    QQuickItem* note_ = nullptr;
    ZVIconView* noteIcon_ = nullptr;
    QQuickItem* heardAsText_ = nullptr;
    QPointer<QQuickItem> remove_;
    ControlAccessibility accessibility_;
};

} // namespace zv
