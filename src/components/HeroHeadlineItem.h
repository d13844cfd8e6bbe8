#pragma once
// ZVHeroHeadline: the lower half of the start page's readiness hero, laid out and its texts drawn
// by one item: the headline ("Halte", the keys, "und sprich.") on one line when it fits, otherwise
// with its last words below, never wrapping a word or shrinking the type; the line below it; and,
// 18 lower, the shortcut pills. The block sits at the bottom of the item, which is at least 158
// high, so the headline sits low in a tall card. `keys` and `shortcuts` are the item's children
// that it places: the keys after the first words, the pills across its width. Assistive
// technology reads each text as a static text of its own.

#include "components/ComposedItem.h"
#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The base named in full: the QML type registry reads the name as written.
class ZVHeroHeadline : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString leading READ leading WRITE setLeading NOTIFY textsChanged)
    Q_PROPERTY(QString trailing READ trailing WRITE setTrailing NOTIFY textsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY textsChanged)
    Q_PROPERTY(QQuickItem* keys READ keys WRITE setKeys NOTIFY keysChanged)
    Q_PROPERTY(QQuickItem* shortcuts READ shortcuts WRITE setShortcuts NOTIFY shortcutsChanged)
    // Whether the headline's three parts share one line.
    Q_PROPERTY(bool oneRow READ oneRow NOTIFY layoutChanged)
    // The headline's height: its first line, and the last words' line below it when they go there.
    Q_PROPERTY(qreal headlineHeight READ headlineHeight NOTIFY layoutChanged)

public:
    static constexpr qreal kGap = 11;
    static constexpr qreal kMinimumHeight = 158;

    explicit ZVHeroHeadline(QQuickItem* parent = nullptr);
    ~ZVHeroHeadline() override;

    QString leading() const { return leading_; }
    void setLeading(const QString& text);
    QString trailing() const { return trailing_; }
    void setTrailing(const QString& text);
    QString note() const { return note_; }
    void setNote(const QString& text);
    QQuickItem* keys() const { return keys_; }
    void setKeys(QQuickItem* keys);
    QQuickItem* shortcuts() const { return shortcuts_; }
    void setShortcuts(QQuickItem* shortcuts);
    bool oneRow() const { return oneRow_; }
    qreal headlineHeight() const { return headlineHeight_; }

    // Where each text is drawn: its top-left corner, in the item.
    QPointF leadingAt() const { return leadingAt_; }
    QPointF trailingAt() const { return trailingAt_; }
    QPointF noteAt() const { return noteAt_; }

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;
    QList<QRectF> paintedParts() const override;

Q_SIGNALS:
    void textsChanged();
    void keysChanged();
    void shortcutsChanged();
    void layoutChanged();

protected:
    void classBegin() override;
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void follow(QQuickItem* item);
    void relayoutNote();
    void relayout();
    void layOutOnce();
    void placeTextParts();

    QString leading_;
    QString trailing_;
    QString note_;
    QPointer<QQuickItem> keys_;
    QPointer<QQuickItem> shortcuts_;
    bool oneRow_ = true;
    qreal headlineHeight_ = 0;
    SettlingLayout layout_;
    // The texts as drawn: each one's glyphs from its top-left corner.
    TextLine leadingLine_;
    TextLine trailingLine_;
    QList<QGlyphRun> noteGlyphs_;
    QString noteShown_; // the text the note's glyphs are of
    qreal noteHeight_ = 0;
    // Where each text's glyphs draw, from its top-left corner.
    QRectF leadingInk_;
    QRectF trailingInk_;
    QRectF noteInk_;
    qreal noteWidth_ = -1; // the width the note was laid out at
    QPointF leadingAt_;
    QPointF trailingAt_;
    QPointF noteAt_;
    // One item per text for assistive technology, over its words, made once it is active.
    QQuickItem* textParts_[3] = {nullptr, nullptr, nullptr};
    ControlAccessibility partAccessibility_[3];
    ControlAccessibility partsWanted_;
};

} // namespace zv
