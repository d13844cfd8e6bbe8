#pragma once
// ZVHistoryRow: one finished dictation of the start page's history, laid out and drawn by one
// item: the selection mark, the clock time, the length and the transcript (plain text, wrapped
// and elided as a Text item of the body style would be), and the lit plate while the pointer is
// over it or its menu is open. The list holds thousands of these and hands pooled rows new
// entries as it scrolls: a row of nested QML items and bindings costs several times what it shows.
//
// The row follows its HistoryRowModel (hover, selection, menu, expansion, text). Copy, delete and
// "more" are made while the pointer is over the row or its menu is open, and fade in and out. A
// click on the text area marks the row in selection mode, else expands it where expanding is
// allowed. Assistive technology reads the mark as a button ("Markieren") and the time, length and
// transcript as static texts.
//
// Without a row model (a kept recording that the row's document shows instead) it draws nothing
// and is as tall as `extraHeight`.

#include "components/ControlAccessibility.h"
#include "components/WindowPaintedItem.h"

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace zv {

class HistoryRowModel;
class ZVEnv;

namespace detail_HistoryRowItem {
class Mark;
}

// The base named in full: the QML type registry reads the name as written.
class ZVHistoryRow : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryID READ entryID WRITE setEntryID NOTIFY entryIDChanged)
    Q_PROPERTY(QObject* rowModel READ rowModel WRITE setRowModel NOTIFY rowModelChanged)
    Q_PROPERTY(QString timeText READ timeText WRITE setTimeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString lengthText READ lengthText WRITE setLengthText NOTIFY lengthTextChanged)
    Q_PROPERTY(bool canExpand READ canExpand WRITE setCanExpand NOTIFY canExpandChanged)
    // Up to 15 lines of text, else 2.
    Q_PROPERTY(bool showsFullText READ showsFullText WRITE setShowsFullText NOTIFY showsFullTextChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode WRITE setSelectionMode NOTIFY selectionModeChanged)
    // The height of the line the row's document places under the text (refinement status), 0 for
    // none; and what it adds under the row's own content (details), or shows instead of it.
    Q_PROPERTY(qreal statusHeight READ statusHeight WRITE setStatusHeight NOTIFY statusHeightChanged)
    Q_PROPERTY(qreal extraHeight READ extraHeight WRITE setExtraHeight NOTIFY extraHeightChanged)
    // From the row model: the expansion (where allowed) and a running refinement.
    Q_PROPERTY(bool expanded READ expanded NOTIFY stateChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY stateChanged)
    // The transcript's box in the row, and the bottom of the row's own content.
    Q_PROPERTY(QRectF textRect READ textRect NOTIFY layoutChanged)
    Q_PROPERTY(qreal contentBottom READ contentBottom NOTIFY layoutChanged)

public:
    static constexpr qreal kPadding = 12;
    static constexpr qreal kMarkSize = 19.8;
    static constexpr qreal kGap = 14;
    static constexpr qreal kTextMaxWidth = 640;
    static constexpr qreal kActionsWidth = 98; // three 30-point buttons, 4 apart
    static constexpr int kFadeMs = 120;

    explicit ZVHistoryRow(QQuickItem* parent = nullptr);
    ~ZVHistoryRow() override;

    QString entryID() const { return entryID_; }
    void setEntryID(const QString& id);
    QObject* rowModel() const;
    void setRowModel(QObject* model);
    QString timeText() const { return timeText_; }
    void setTimeText(const QString& text);
    QString lengthText() const { return lengthText_; }
    void setLengthText(const QString& text);
    bool canExpand() const { return canExpand_; }
    void setCanExpand(bool on);
    bool showsFullText() const { return showsFullText_; }
    void setShowsFullText(bool on);
    bool selectionMode() const { return selectionMode_; }
    void setSelectionMode(bool on);
    qreal statusHeight() const { return statusHeight_; }
    void setStatusHeight(qreal height);
    qreal extraHeight() const { return extraHeight_; }
    void setExtraHeight(qreal height);
    bool expanded() const;
    bool retrying() const;
    QRectF textRect() const { return textRect_; }
    qreal contentBottom() const { return contentBottom_; }

    // What is drawn, for tests: the transcript's lines as shown (the last one elided when the
    // text goes on), the mark, the actions' item (null while they are not made).
    const QStringList& shownLines() const { return shownLines_; }
    QQuickItem* markItem() const;
    QQuickItem* actionsItem() const { return actions_; }
    // The plate's opacity now, 0 … 1.
    qreal plateOpacity() const { return plate_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void entryIDChanged();
    void rowModelChanged();
    void timeTextChanged();
    void lengthTextChanged();
    void canExpandChanged();
    void showsFullTextChanged();
    void selectionModeChanged();
    void statusHeightChanged();
    void extraHeightChanged();
    void stateChanged();
    void layoutChanged();
    // The mark was clicked (pointer, space key or assistive technology).
    void markClicked();
    // The text area was clicked while it reacts (selection mode, or the row can expand).
    void textClicked();
    void copyClicked();
    void deleteClicked();
    // "More" was clicked; the menu goes under `button`.
    void moreClicked(QQuickItem* button);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    // The row stays hovered while the pointer is over one of its actions (see HoverWithin.h).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private Q_SLOTS:
    void markPressAction();
    // A list that pools its rows hands a pooled row its next entry one value at a time: the row
    // lays out once, when it is handed back.
    void listPooled();
    void listReused();

private:
    struct Text {
        QList<QGlyphRun> glyphs;
        qreal width = 0;
        qreal ascent = 0;
    };

    HistoryRowModel* model() const;
    void setHovered(bool hovered);
    void modelStateChanged();
    void relayout();
    void layOutBody(const QString& text, qreal width, int maxLines);
    void updateClickCursor(QPointF position);
    bool inClickArea(QPointF position) const;
    bool clickable() const { return selectionMode_ || canExpand_; }
    void fadeTo(QVariantAnimation*& animation, qreal& value, qreal target, void (ZVHistoryRow::*done)());
    void followShown();
    void actionsFaded();
    void makeActions();
    void updateAccessibleNames();
    bool dark() const;

    QString entryID_;
    QPointer<HistoryRowModel> model_;
    QMetaObject::Connection modelConnections_[6];
    QString timeText_;
    QString lengthText_;
    bool canExpand_ = false;
    bool showsFullText_ = true;
    bool selectionMode_ = false;
    qreal statusHeight_ = 0;
    qreal extraHeight_ = 0;
    bool hovered_ = false;
    bool pressedInText_ = false;
    bool pooled_ = false;

    // The layout: in the row's coordinates.
    Text time_, length_;
    QPointF timeOrigin_, lengthOrigin_, bodyOrigin_;
    QList<QGlyphRun> body_;
    QStringList shownLines_;
    QString bodyKey_;
    qreal bodyWidthKey_ = -1;
    int bodyLinesKey_ = 0;
    qreal bodyHeight_ = 0;
    qreal baseline_ = 0; // of the first line, in the row
    QRectF textRect_;
    QRectF clickArea_;
    qreal contentBottom_ = 0;

    qreal plate_ = 0; // the lit plate's opacity
    qreal actionsOpacity_ = 0;
    QVariantAnimation* plateFade_ = nullptr;
    QVariantAnimation* actionsFade_ = nullptr;
    bool clickCursor_ = false;

    detail_HistoryRowItem::Mark* mark_ = nullptr;
    QQuickItem* timeItem_ = nullptr;
    QQuickItem* lengthItem_ = nullptr;
    QQuickItem* textItem_ = nullptr;
    QQuickItem* actions_ = nullptr;
    QPointer<ZVEnv> env_;
    ControlAccessibility timeAccessible_, lengthAccessible_, textAccessible_, markAccessible_;
};

} // namespace zv
