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
//
// A list hands a row all it shows of an entry in one value (`rowData`), and a list about to show
// entries has their transcripts, times and lengths laid out ahead on a queue of its own
// (`prepare`): a pooled row handed one of them then only draws it. A row whose entry is not ready
// lays it out itself; the main thread never waits for the queue.

#include "components/ControlAccessibility.h"
#include "components/HistoryRowData.h"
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
    // All of the below that an entry gives, at once.
    Q_PROPERTY(zv::ZVHistoryRowData rowData READ rowData WRITE setRowData)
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
    // What the row's document shows of the entry besides: "dictation" or "recovery", the text, a
    // failed refinement's error, the recording, and a kept recording's status and state.
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString retryError READ retryError NOTIFY retryErrorChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY audioChanged)
    Q_PROPERTY(bool recordsAudio READ recordsAudio NOTIFY audioChanged)
    Q_PROPERTY(QString statusMarkdown READ statusMarkdown NOTIFY recoveryChanged)
    Q_PROPERTY(bool statusSpinner READ statusSpinner NOTIFY recoveryChanged)
    Q_PROPERTY(bool statusFullHeight READ statusFullHeight NOTIFY recoveryChanged)
    Q_PROPERTY(QString error READ error NOTIFY recoveryChanged)
    Q_PROPERTY(bool working READ working NOTIFY recoveryChanged)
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

    ZVHistoryRowData rowData() const;
    void setRowData(const ZVHistoryRowData& data);
    QString entryID() const { return data_.entryID; }
    void setEntryID(const QString& id);
    QObject* rowModel() const;
    void setRowModel(QObject* model);
    QString timeText() const { return data_.timeText; }
    void setTimeText(const QString& text);
    QString lengthText() const { return data_.lengthText; }
    void setLengthText(const QString& text);
    bool canExpand() const { return data_.canExpand; }
    void setCanExpand(bool on);
    bool showsFullText() const { return data_.showsFullText; }
    void setShowsFullText(bool on);
    QString kind() const { return data_.kind; }
    QString text() const { return data_.text; }
    QString retryError() const { return data_.retryError; }
    bool hasAudio() const { return data_.hasAudio; }
    bool recordsAudio() const { return data_.recordsAudio; }
    QString statusMarkdown() const { return data_.statusMarkdown; }
    bool statusSpinner() const { return data_.statusSpinner; }
    bool statusFullHeight() const { return data_.statusFullHeight; }
    QString error() const { return data_.error; }
    bool working() const { return data_.working; }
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

    // Lays out ahead what rows will draw of these entries (dictations that are not expanded), at
    // the width rows were last laid out at, on a queue of its own; false while no row was laid
    // out yet, so nothing says how wide rows are. Main thread.
    static bool prepare(const QList<ZVHistoryRowData>& entries);
    // For tests: how many layouts rows have taken from those made ahead.
    static int preparedLayoutsUsed();

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void entryIDChanged();
    void rowModelChanged();
    void timeTextChanged();
    void lengthTextChanged();
    void canExpandChanged();
    void showsFullTextChanged();
    void selectionModeChanged();
    void kindChanged();
    void textChanged();
    void retryErrorChanged();
    void audioChanged();
    void recoveryChanged();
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
    // Follows another row model: its hover, selection and plate, without laying out; false when
    // it is the one followed already.
    bool takeModel(HistoryRowModel* model);
    void nameParts();
    void setHovered(bool hovered);
    void modelStateChanged();
    void relayout();
    void layOutBody(const QString& text, qreal width, int maxLines);
    void updateClickCursor(QPointF position);
    bool inClickArea(QPointF position) const;
    bool clickable() const { return selectionMode_ || data_.canExpand; }
    void fadeTo(QVariantAnimation*& animation, qreal& value, qreal target, void (ZVHistoryRow::*done)());
    void followShown();
    void actionsFaded();
    void makeActions();
    void updateAccessibleNames();
    bool dark() const;

    ZVHistoryRowData data_; // its rowModel unused: the row follows model_
    QPointer<HistoryRowModel> model_;
    QMetaObject::Connection modelConnections_[6];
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
