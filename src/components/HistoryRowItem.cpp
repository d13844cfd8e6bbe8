#include "components/HistoryRowItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/HoverWithin.h"
#include "components/IconButtonItem.h"
#include "components/IconView.h"
#include "components/PaintedControl.h"
#include "components/Palette.h"
#include "components/TextLine.h"
#include "components/TextStyle.h"
#include "foundation/DispatchQueue.h"
#include "foundation/SpscHandoff.h"
#include "history/HistoryRowModel.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHash>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace zv {

namespace detail_HistoryRowItem {

// The texts are the page's own strings of the row.
QString tr(const char* text) {
    return QCoreApplication::translate("HistoryRow", text);
}

struct Fonts {
    QFont time = textItemFont(ZVTextStyle::label());
    QFont length = textItemFont(ZVTextStyle::caption());
    QFont body = textItemFont(ZVTextStyle::body());
    // The body's fixed line height and the cap height the marks line up with (of the style's own
    // font, as the page measures it).
    qreal bodyLineHeight = ZVTextStyle::body().lineSpacing() > 0 ? ZVTextStyle::body().textLineHeight() : 0;
    qreal capHeight = QFontMetricsF(ZVTextStyle::body().font()).capHeight();
    qreal ellipsisWidth = zv::ellipsisWidth(body);
};

const Fonts& fonts() {
    static const Fonts* const made = new Fonts;
    return *made;
}

using OneLine = TextLine;

// Times and lengths repeat across the rows: each is laid out once per font, with digits of equal
// width so that the columns line up.
LaidOutLines& lines(bool time) {
    static auto* const texts =
        new LaidOutLines[2]{LaidOutLines(4096, layOutFigures), LaidOutLines(4096, layOutFigures)};
    return texts[time ? 1 : 0];
}

const OneLine& laidOut(const QString& text, bool time) {
    return lines(time).line(text, time ? fonts().time : fonts().length);
}

// Where a row's columns go, in its content's coordinates (the row less its padding), as the
// page's design places them: the time and the length at least as wide as the design's, the text
// up to its widest, clear of the actions.
struct Columns {
    qreal contentWidth = 0;
    qreal timeX = 0, timeWidth = 0;
    qreal lengthX = 0, lengthWidth = 0;
    qreal bodyX = 0, bodyWidth = 0;
};

Columns columns(qreal rowWidth, qreal timeTextWidth, qreal lengthTextWidth) {
    using Row = ZVHistoryRow;
    Columns c;
    c.contentWidth = rowWidth - 2 * Row::kPadding;
    c.timeX = Row::kMarkSize + Row::kGap;
    c.timeWidth = std::max<qreal>(48, timeTextWidth);
    c.lengthX = c.timeX + c.timeWidth + Row::kGap;
    c.lengthWidth = std::max<qreal>(46, lengthTextWidth);
    c.bodyX = c.lengthX + c.lengthWidth + Row::kGap;
    c.bodyWidth = std::min(Row::kTextMaxWidth, c.contentWidth - c.bodyX - Row::kGap - Row::kActionsWidth);
    return c;
}

int maxLines(bool fullText) {
    return fullText ? 15 : 2;
}

// A transcript laid out for a width and a number of lines: what a row draws and reports of it.
struct Body : WrappedText {
    // Laid out ahead and not yet drawn by a row.
    mutable bool ahead = false;
};

struct BodyKey {
    QString text;
    qreal width = 0;
    int maxLines = 0;
    bool operator==(const BodyKey&) const = default;
};

size_t qHash(const BodyKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.width, key.maxLines);
}

// Transcripts laid out lately, shared by the rows (main thread only): a row scrolled back into
// view, or handed an entry another row showed, draws it without shaping it again. Two
// generations bound it: an entry used again moves to the newer one, and when the newer one is
// full the older one is dropped, so it keeps at most 2 × kBodyGeneration layouts and among them
// every one used since the last turn.
constexpr qsizetype kBodyGeneration = 256;

class BodyCache {
public:
    const Body* find(const BodyKey& key) {
        if (auto found = newer_.constFind(key); found != newer_.constEnd())
            return &*found;
        auto older = older_.find(key);
        if (older == older_.end())
            return nullptr;
        Body body = std::move(*older);
        older_.erase(older);
        return &insert(key, std::move(body));
    }

    bool contains(const BodyKey& key) const { return newer_.contains(key) || older_.contains(key); }

    const Body& insert(const BodyKey& key, Body body) {
        if (newer_.size() >= kBodyGeneration) {
            older_ = std::move(newer_);
            newer_ = {};
        }
        return *newer_.insert(key, std::move(body));
    }

private:
    QHash<BodyKey, Body> newer_, older_;
};

Body shapeBody(const Fonts& f, const QString& source, qreal width, int maxLines);

BodyCache& bodyCache() {
    // Never destroyed, as the single lines above.
    static auto* const cache = new BodyCache;
    return *cache;
}

// The width rows were last laid out at: what rows about to show are laid out ahead for.
qreal& lastRowWidth() {
    static qreal width = 0;
    return width;
}

// Lays out, on a queue of its own, the times, lengths and transcripts of rows about to show, and
// hands them to the main thread's caches, which take them when a row next lays out.
//
// Qt keeps font engines per thread: the queue shapes with engines of its own and hands its glyphs
// over drawn with the main thread's fonts of the same faces, so that none of its fonts leaves its
// thread (they would outlive the thread's engines). That holds only for glyphs of the styles' own
// faces: a text that needs a fallback face is left to the main thread, as is anything the queue
// has not finished when a row wants it.
class Ahead {
public:
    struct Entry {
        QString text, time, length;
        int maxLines = 0;
    };

    // Main thread; null until something was asked for.
    static Ahead* shared(bool make) {
        static Ahead* made = nullptr;
        if (!made && make)
            made = new Ahead; // never destroyed, as the caches it fills
        return made;
    }

    void prepare(std::vector<Entry> entries, qreal rowWidth) {
        queue_->post(
            [worker = worker_, entries = std::move(entries), rowWidth] { worker->run(entries, rowWidth); });
    }

    // Main thread: what the queue finished goes into the caches, where nothing is yet.
    void adopt() {
        Ready* ready = nullptr;
        while (worker_->ready.pop(ready)) {
            const std::unique_ptr<Ready> owned(ready);
            for (auto& [text, line] : owned->times)
                if (!lines(true).contains(text))
                    lines(true).keep(text, std::move(line));
            for (auto& [text, line] : owned->lengths)
                if (!lines(false).contains(text))
                    lines(false).keep(text, std::move(line));
            for (auto& [key, body] : owned->bodies) {
                if (bodyCache().contains(key))
                    continue;
                body.ahead = true;
                bodyCache().insert(key, std::move(body));
            }
        }
    }

    int used = 0;

private:
    struct Ready {
        std::vector<std::pair<QString, OneLine>> times, lengths;
        std::vector<std::pair<BodyKey, Body>> bodies;
    };

    // The queue's side; `ready` is the one thing both threads touch.
    struct Worker {
        Fonts fonts;
        // The main thread's fonts of the styles' faces, and the queue's own.
        QRawFont mainTime, mainLength, mainBody;
        QRawFont time, length, body;
        bool madeOwn = false;
        // What the queue laid out lately, so overlapping requests are not laid out twice; the
        // widths of times and lengths place the transcript.
        QHash<QString, qreal> timeWidths, lengthWidths;
        QSet<BodyKey> bodies;
        SpscHandoff<Ready*> ready{64};

        void run(const std::vector<Entry>& entries, qreal rowWidth) {
            if (!madeOwn) {
                time = QRawFont::fromFont(fonts.time);
                length = QRawFont::fromFont(fonts.length);
                body = QRawFont::fromFont(fonts.body);
                madeOwn = true;
            }
            auto out = std::make_unique<Ready>();
            for (const Entry& entry : entries) {
                const qreal timeWidth = line(entry.time, fonts.time, time, mainTime, timeWidths, out->times);
                const qreal lengthWidth =
                    line(entry.length, fonts.length, length, mainLength, lengthWidths, out->lengths);
                BodyKey key{entry.text, columns(rowWidth, timeWidth, lengthWidth).bodyWidth, entry.maxLines};
                if (bodies.contains(key))
                    continue;
                if (bodies.size() > 4096)
                    bodies.clear();
                bodies.insert(key);
                Body laid = shapeBody(fonts, key.text, key.width, key.maxLines);
                if (drawnWith(laid.glyphs, body, mainBody))
                    out->bodies.emplace_back(std::move(key), std::move(laid));
            }
            if (out->times.empty() && out->lengths.empty() && out->bodies.empty())
                return;
            // Full: the main thread has not laid out a row for a while, and lays these out itself.
            if (ready.push(out.get()))
                out.release();
        }

        static qreal line(const QString& text, const QFont& font, const QRawFont& own, const QRawFont& main,
                          QHash<QString, qreal>& widths, std::vector<std::pair<QString, OneLine>>& out) {
            if (auto known = widths.constFind(text); known != widths.constEnd())
                return *known;
            OneLine laid = layOutFigures(text, font);
            const qreal width = laid.width;
            if (widths.size() > 4096)
                widths.clear();
            widths.insert(text, width);
            if (drawnWith(laid.glyphs, own, main))
                out.emplace_back(text, std::move(laid));
            return width;
        }

        // Gives glyphs of the queue's `own` font the main thread's `main` font of the same face;
        // false when some are of another face.
        static bool drawnWith(QList<QGlyphRun>& glyphs, const QRawFont& own, const QRawFont& main) {
            for (const QGlyphRun& run : glyphs)
                if (run.rawFont() != own)
                    return false;
            for (QGlyphRun& run : glyphs)
                run.setRawFont(main);
            return true;
        }
    };

    Ahead() : worker_(std::make_shared<Worker>()) {
        const Fonts& f = fonts();
        // The queue's fonts are copies of their own, so that the main thread's font objects never
        // cache the queue's engines.
        auto own = [](const QFont& font) {
            QFont copy = font;
            copy.setPointSizeF(font.pointSizeF());
            return copy;
        };
        worker_->fonts = f;
        worker_->fonts.time = own(f.time);
        worker_->fonts.length = own(f.length);
        worker_->fonts.body = own(f.body);
        worker_->mainTime = QRawFont::fromFont(f.time);
        worker_->mainLength = QRawFont::fromFont(f.length);
        worker_->mainBody = QRawFont::fromFont(f.body);
        queue_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.history-rows"));
    }

    std::shared_ptr<Worker> worker_;
    std::shared_ptr<DispatchQueue> queue_;
};

// The list view's attached object of `item` (what `ListView.onReused` connects to in QML), made
// when it has none yet; null while Qt Quick's types are not registered.
QObject* listViewAttached(QQuickItem* item) {
    static QObject* (*maker)(QObject*) = nullptr;
    return qtQuickAttached(item, "QQuickListView*", maker);
}

// The mark: a round on/off mark, a filled accent circle with a white check or a faint ring, that
// a click, the space key or assistive technology toggles.
class Mark : public ZVPaintedControl {
public:
    explicit Mark(ZVHistoryRow* row) : ZVPaintedControl(row, 0.55), row_(row) {}

    bool on = false;

    void paint(QPainter* painter) override {
        const PaletteColors& colors = paletteColors(dark() ? ColorScheme::dark : ColorScheme::light);
        const qreal side = std::min(width(), height());
        painter->setRenderHint(QPainter::Antialiasing);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.zvSelectionAccent);
            painter->drawEllipse(QRectF(0, 0, side, side));
            const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
            const qreal check = side * 15 / 22;
            static const std::optional<ZVIcon> icon = fromRaw<ZVIcon>(QStringLiteral("zv-check"));
            if (!icon)
                return;
            QImage image = renderIcon(*icon, int(std::lround(check * dpr)), Qt::white);
            if (image.isNull())
                return;
            image.setDevicePixelRatio(dpr);
            const qreal at = std::round((side - check) / 2);
            painter->drawImage(QPointF(at, at), image);
            return;
        }
        QColor ring = colors.zvInkWash;
        ring.setAlphaF(0.22f);
        const qreal ringWidth = side * 1.5 / 22;
        painter->setPen(QPen(ring, ringWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRectF(ringWidth / 2, ringWidth / 2, side - ringWidth, side - ringWidth));
    }

protected:
    void activate() override { Q_EMIT row_->markClicked(); }

private:
    ZVHistoryRow* row_;
};

} // namespace detail_HistoryRowItem

ZVHistoryRow::ZVHistoryRow(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    setAntialiasing(true);
    setWholePixelPlacement(false);
    setAcceptedMouseButtons(Qt::LeftButton);
}

ZVHistoryRow::~ZVHistoryRow() {
    // Its environment changes once more while the base item leaves its parent: by then the row is
    // no longer a painted item to update.
    if (env_)
        disconnect(env_, nullptr, this, nullptr);
    // The row lets go of the hover of the entry it showed.
    if (model_ && hovered_)
        model_->setHovered(false);
}

QObject* ZVHistoryRow::rowModel() const {
    return model_.data();
}

HistoryRowModel* ZVHistoryRow::model() const {
    return model_.data();
}

QQuickItem* ZVHistoryRow::markItem() const {
    return mark_;
}

bool ZVHistoryRow::dark() const {
    return env_ && env_->dark();
}

ZVHistoryRowData ZVHistoryRow::rowData() const {
    ZVHistoryRowData data = data_;
    data.rowModel = model_.data();
    return data;
}

void ZVHistoryRow::setRowData(const ZVHistoryRowData& next) {
    auto* model = qobject_cast<HistoryRowModel*>(next.rowModel);
    const bool wasExpanded = expanded();
    const bool wasRetrying = retrying();
    const ZVHistoryRowData last = std::exchange(data_, next);
    data_.rowModel = nullptr;
    const bool modelChanged = takeModel(model);
    if (last.entryID != data_.entryID)
        nameParts();
    // A row that stays with its entry fades to where a change of its expansion takes it.
    if (!modelChanged && last.canExpand != data_.canExpand)
        followShown();
    relayout();
    // Only what changed notifies: a pooled row handed another entry re-evaluates no binding on
    // values the two entries share.
    if (last.entryID != data_.entryID)
        Q_EMIT entryIDChanged();
    if (modelChanged)
        Q_EMIT rowModelChanged();
    if (last.timeText != data_.timeText)
        Q_EMIT timeTextChanged();
    if (last.lengthText != data_.lengthText)
        Q_EMIT lengthTextChanged();
    if (last.canExpand != data_.canExpand)
        Q_EMIT canExpandChanged();
    if (last.showsFullText != data_.showsFullText)
        Q_EMIT showsFullTextChanged();
    if (last.kind != data_.kind)
        Q_EMIT kindChanged();
    if (last.text != data_.text)
        Q_EMIT textChanged();
    if (last.retryError != data_.retryError)
        Q_EMIT retryErrorChanged();
    if (last.hasAudio != data_.hasAudio || last.recordsAudio != data_.recordsAudio)
        Q_EMIT audioChanged();
    if (last.statusMarkdown != data_.statusMarkdown || last.statusSpinner != data_.statusSpinner ||
        last.statusFullHeight != data_.statusFullHeight || last.error != data_.error ||
        last.working != data_.working)
        Q_EMIT recoveryChanged();
    if (expanded() != wasExpanded || retrying() != wasRetrying)
        Q_EMIT stateChanged();
}

void ZVHistoryRow::setEntryID(const QString& id) {
    if (data_.entryID == id)
        return;
    data_.entryID = id;
    nameParts();
    Q_EMIT entryIDChanged();
}

void ZVHistoryRow::nameParts() {
    const QString& id = data_.entryID;
    if (mark_) {
        mark_->setObjectName(QStringLiteral("mark-") + id);
        textItem_->setObjectName(QStringLiteral("text-") + id);
    }
    if (actions_) {
        actions_->setObjectName(QStringLiteral("actions-") + id);
        const QList<QQuickItem*> buttons = actions_->childItems();
        const char* names[] = {"copy-", "delete-", "more-"};
        for (qsizetype i = 0; i < buttons.size() && i < 3; ++i)
            buttons[i]->setObjectName(QLatin1String(names[i]) + id);
    }
}

void ZVHistoryRow::setRowModel(QObject* object) {
    const bool wasExpanded = expanded();
    const bool wasRetrying = retrying();
    if (!takeModel(qobject_cast<HistoryRowModel*>(object)))
        return;
    Q_EMIT rowModelChanged();
    if (expanded() != wasExpanded || retrying() != wasRetrying)
        Q_EMIT stateChanged();
    relayout();
}

bool ZVHistoryRow::takeModel(HistoryRowModel* model) {
    if (model_ == model)
        return false;
    // A row handed another entry lets go of the hover of the one it showed.
    if (model_ && model_->isHovered())
        model_->setHovered(false);
    for (QMetaObject::Connection& c : modelConnections_)
        disconnect(c);
    model_ = model;
    if (model) {
        modelConnections_[0] =
            connect(model, &HistoryRowModel::isHoveredChanged, this, &ZVHistoryRow::followShown);
        modelConnections_[1] =
            connect(model, &HistoryRowModel::isMenuOpenChanged, this, &ZVHistoryRow::followShown);
        modelConnections_[2] = connect(model, &HistoryRowModel::isSelectedChanged, this, [this] {
            if (mark_ && model_) {
                mark_->on = model_->isSelected();
                mark_->update();
            }
        });
        modelConnections_[3] =
            connect(model, &HistoryRowModel::isExpandedChanged, this, &ZVHistoryRow::modelStateChanged);
        modelConnections_[4] =
            connect(model, &HistoryRowModel::isRetryingChanged, this, &ZVHistoryRow::stateChanged);
        modelConnections_[5] = connect(model, &HistoryRowModel::recordChanged, this, &ZVHistoryRow::relayout);
    }
    // The pointer may still be over the row: the new entry is hovered then.
    if (model && hovered_ && !model->isHovered())
        model->setHovered(true);
    setAcceptHoverEvents(model != nullptr);
    if (mark_) {
        mark_->on = model && model->isSelected();
        mark_->update();
    }
    // Another entry starts from its own state instead of fading from the last one's.
    const bool lit = model && (model->isHovered() || model->isMenuOpen());
    if (plateFade_)
        plateFade_->stop();
    if (actionsFade_)
        actionsFade_->stop();
    plate_ = lit && !expanded() ? 1 : 0;
    actionsOpacity_ = lit ? 1 : 0;
    if (lit && !actions_)
        makeActions();
    else if (!lit && actions_)
        actionsFaded();
    if (actions_)
        actions_->setOpacity(actionsOpacity_);
    return true;
}

void ZVHistoryRow::setTimeText(const QString& text) {
    if (data_.timeText == text)
        return;
    data_.timeText = text;
    Q_EMIT timeTextChanged();
    relayout();
}

void ZVHistoryRow::setLengthText(const QString& text) {
    if (data_.lengthText == text)
        return;
    data_.lengthText = text;
    Q_EMIT lengthTextChanged();
    relayout();
}

void ZVHistoryRow::setCanExpand(bool on) {
    if (data_.canExpand == on)
        return;
    data_.canExpand = on;
    Q_EMIT canExpandChanged();
    modelStateChanged();
}

void ZVHistoryRow::setShowsFullText(bool on) {
    if (data_.showsFullText == on)
        return;
    data_.showsFullText = on;
    Q_EMIT showsFullTextChanged();
    relayout();
}

void ZVHistoryRow::setSelectionMode(bool on) {
    if (selectionMode_ == on)
        return;
    selectionMode_ = on;
    Q_EMIT selectionModeChanged();
}

void ZVHistoryRow::setStatusHeight(qreal height) {
    if (qFuzzyCompare(statusHeight_, height))
        return;
    statusHeight_ = height;
    Q_EMIT statusHeightChanged();
    relayout();
}

void ZVHistoryRow::setExtraHeight(qreal height) {
    if (qFuzzyCompare(extraHeight_, height))
        return;
    extraHeight_ = height;
    Q_EMIT extraHeightChanged();
    relayout();
}

bool ZVHistoryRow::expanded() const {
    return data_.canExpand && model_ && model_->isExpanded();
}

bool ZVHistoryRow::retrying() const {
    return model_ && model_->isRetrying();
}

void ZVHistoryRow::modelStateChanged() {
    Q_EMIT stateChanged();
    followShown();
    relayout();
}

void ZVHistoryRow::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    env_ = ZVEnv::of(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, [this] { update(); });
    auto makePart = [this](ControlAccessibility& accessible, QAccessible::Role role) {
        auto* part = new QQuickItem(this);
        accessible.attach(part, role);
        return part;
    };
    timeItem_ = makePart(timeAccessible_, QAccessible::StaticText);
    lengthItem_ = makePart(lengthAccessible_, QAccessible::StaticText);
    textItem_ = makePart(textAccessible_, QAccessible::StaticText);
    textItem_->setObjectName(QStringLiteral("text-") + data_.entryID);

    mark_ = new detail_HistoryRowItem::Mark(this);
    static_cast<QQmlParserStatus*>(mark_)->classBegin();
    mark_->setObjectName(QStringLiteral("mark-") + data_.entryID);
    mark_->shareEnvironment(env_);
    static_cast<QQmlParserStatus*>(mark_)->componentComplete();
    mark_->on = model_ && model_->isSelected();
    markAccessible_.attach(mark_, QAccessible::Button);
    markAccessible_.setName(QCoreApplication::translate("HistoryRow", "Markieren"));
    if (QObject* attached = markAccessible_.object())
        connect(attached, SIGNAL(pressAction()), this, SLOT(markPressAction()));
    if (QObject* attached = detail_HistoryRowItem::listViewAttached(this)) {
        connect(attached, SIGNAL(pooled()), this, SLOT(listPooled()));
        connect(attached, SIGNAL(reused()), this, SLOT(listReused()));
    }
    relayout();
}

void ZVHistoryRow::markPressAction() {
    Q_EMIT markClicked();
}

void ZVHistoryRow::listPooled() {
    pooled_ = true;
}

void ZVHistoryRow::listReused() {
    pooled_ = false;
    relayout();
}

void ZVHistoryRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
    else if (newGeometry.height() != oldGeometry.height())
        update();
}

void ZVHistoryRow::layOutBody(const QString& source, qreal width, int maxLines) {
    using namespace detail_HistoryRowItem;
    if (source == bodyKey_ && width == bodyWidthKey_ && maxLines == bodyLinesKey_)
        return;
    bodyKey_ = source;
    bodyWidthKey_ = width;
    bodyLinesKey_ = maxLines;
    BodyKey key{source, width, maxLines};
    const Body* body = bodyCache().find(key);
    if (!body)
        body = &bodyCache().insert(key, shapeBody(fonts(), source, width, maxLines));
    if (body->ahead) {
        body->ahead = false;
        ++Ahead::shared(true)->used;
    }
    body_ = body->glyphs;
    shownLines_ = body->lines;
    bodyHeight_ = body->height;
    baseline_ = body->baseline;
}

namespace detail_HistoryRowItem {

Body shapeBody(const Fonts& f, const QString& source, qreal width, int maxLines) {
    Body body;
    static_cast<WrappedText&>(body) =
        wrapPlainText(source, f.body, width, maxLines, f.bodyLineHeight, f.ellipsisWidth);
    return body;
}

} // namespace detail_HistoryRowItem

void ZVHistoryRow::relayout() {
    using namespace detail_HistoryRowItem;
    if (!isComponentComplete() || pooled_)
        return;
    HistoryRowModel* row = model();
    for (QQuickItem* part : {static_cast<QQuickItem*>(mark_), timeItem_, lengthItem_, textItem_})
        part->setVisible(row != nullptr);
    if (!row) {
        setImplicitHeight(extraHeight_);
        updateAccessibleNames();
        update();
        return;
    }
    const Fonts& f = fonts();
    if (Ahead* ahead = Ahead::shared(false))
        ahead->adopt();
    lastRowWidth() = width();
    const OneLine& time = laidOut(data_.timeText, true);
    const OneLine& length = laidOut(data_.lengthText, false);
    time_ = {time.glyphs, time.width, time.ascent};
    length_ = {length.glyphs, length.width, length.ascent};

    const Columns c = columns(width(), time.width, length.width);
    const qreal contentWidth = c.contentWidth;
    const qreal timeX = c.timeX;
    const qreal timeWidth = c.timeWidth;
    const qreal lengthX = c.lengthX;
    const qreal lengthWidth = c.lengthWidth;
    const qreal bodyX = c.bodyX;
    const qreal bodyWidth = c.bodyWidth;
    layOutBody(expanded() ? QStringLiteral(" ") : row->displayText(), bodyWidth,
               maxLines(data_.showsFullText));

    const qreal contentHeight = bodyHeight_ + (statusHeight_ > 0 ? 8 + statusHeight_ : 0);
    const qreal baseline = kPadding + baseline_;
    const qreal markY = baseline - f.capHeight / 2 - kMarkSize / 2;
    timeOrigin_ = QPointF(kPadding + timeX, baseline - time.ascent);
    lengthOrigin_ = QPointF(kPadding + lengthX, baseline - length.ascent);
    bodyOrigin_ = QPointF(kPadding + bodyX, kPadding);
    mark_->setPosition(QPointF(kPadding, markY));
    mark_->setSize(QSizeF(kMarkSize, kMarkSize));
    timeItem_->setPosition(timeOrigin_);
    timeItem_->setSize(QSizeF(timeWidth, time.height));
    lengthItem_->setPosition(lengthOrigin_);
    lengthItem_->setSize(QSizeF(lengthWidth, length.height));
    const QRectF textRect(kPadding + bodyX, kPadding, bodyWidth, bodyHeight_);
    textItem_->setPosition(textRect.topLeft());
    textItem_->setSize(textRect.size());
    clickArea_ = QRectF(kPadding + timeX, kPadding, bodyX + bodyWidth - timeX, contentHeight);
    if (actions_)
        actions_->setPosition(
            QPointF(kPadding + contentWidth - kActionsWidth, baseline - f.capHeight / 2 - 15));
    const qreal bottom = kPadding + contentHeight;
    const bool moved = textRect != textRect_ || bottom != contentBottom_;
    textRect_ = textRect;
    contentBottom_ = bottom;
    setImplicitHeight(contentHeight + 2 * kPadding + extraHeight_);
    updateAccessibleNames();
    update();
    if (moved)
        Q_EMIT layoutChanged();
}

bool ZVHistoryRow::prepare(const QList<ZVHistoryRowData>& entries) {
    using namespace detail_HistoryRowItem;
    const qreal rowWidth = lastRowWidth();
    if (rowWidth <= 0)
        return false;
    std::vector<Ahead::Entry> wanted;
    wanted.reserve(size_t(entries.size()));
    for (const ZVHistoryRowData& entry : entries) {
        const auto* row = qobject_cast<const HistoryRowModel*>(entry.rowModel);
        // An expanded row shows no transcript.
        if (!row || (entry.canExpand && row->isExpanded()))
            continue;
        wanted.push_back({entry.text, entry.timeText, entry.lengthText, maxLines(entry.showsFullText)});
    }
    if (!wanted.empty())
        Ahead::shared(true)->prepare(std::move(wanted), rowWidth);
    return true;
}

int ZVHistoryRow::preparedLayoutsUsed() {
    const auto* ahead = detail_HistoryRowItem::Ahead::shared(false);
    return ahead ? ahead->used : 0;
}

void ZVHistoryRow::updateAccessibleNames() {
    HistoryRowModel* row = model();
    timeAccessible_.setName(row ? data_.timeText : QString());
    lengthAccessible_.setName(row ? data_.lengthText : QString());
    textAccessible_.setName(row ? row->displayText() : QString());
}

void ZVHistoryRow::paint(QPainter* painter) {
    if (!model())
        return;
    const PaletteColors& colors = paletteColors(dark() ? ColorScheme::dark : ColorScheme::light);
    if (plate_ > 0) {
        painter->save();
        painter->setOpacity(plate_);
        painter->setPen(QPen(colors.zvGlassRing, 1));
        painter->setBrush(colors.zvGlassHover);
        painter->drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 11.5, 11.5);
        painter->restore();
    }
    painter->setPen(colors.zvTextPrimary);
    for (const QGlyphRun& glyphs : time_.glyphs)
        painter->drawGlyphRun(timeOrigin_, glyphs);
    if (!expanded())
        for (const QGlyphRun& glyphs : body_)
            painter->drawGlyphRun(bodyOrigin_, glyphs);
    painter->setPen(colors.zvTextSecondary);
    for (const QGlyphRun& glyphs : length_.glyphs)
        painter->drawGlyphRun(lengthOrigin_, glyphs);
}

void ZVHistoryRow::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    if (model_ && model_->isHovered() != hovered)
        model_->setHovered(hovered);
}

void ZVHistoryRow::hoverEnterEvent(QHoverEvent* event) {
    setHovered(true);
    updateClickCursor(event->position());
}

void ZVHistoryRow::hoverMoveEvent(QHoverEvent* event) {
    setHovered(true);
    updateClickCursor(event->position());
}

void ZVHistoryRow::hoverLeaveEvent(QHoverEvent* event) {
    updateClickCursor(QPointF(-1, -1));
    if (pointerLeftItem(*this, *event))
        setHovered(false);
}

bool ZVHistoryRow::eventFilter(QObject* watched, QEvent* event) {
    if (actions_ && watched->parent() == actions_ && event->type() == QEvent::HoverLeave &&
        pointerLeftItem(*this, *static_cast<QHoverEvent*>(event)))
        setHovered(false);
    return QQuickItem::eventFilter(watched, event);
}

bool ZVHistoryRow::inClickArea(QPointF position) const {
    return model_ && clickArea_.contains(position);
}

void ZVHistoryRow::updateClickCursor(QPointF position) {
    const bool wanted = clickable() && inClickArea(position);
    if (wanted == clickCursor_)
        return;
    clickCursor_ = wanted;
    if (wanted)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ZVHistoryRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !clickable() || !inClickArea(event->position())) {
        event->ignore();
        return;
    }
    pressedInText_ = true;
}

void ZVHistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressedInText_ && inClickArea(event->position()) && clickable();
    pressedInText_ = false;
    if (click)
        Q_EMIT textClicked();
}

void ZVHistoryRow::mouseUngrabEvent() {
    pressedInText_ = false;
}

void ZVHistoryRow::fadeTo(QVariantAnimation*& animation, qreal& value, qreal target,
                          void (ZVHistoryRow::*done)()) {
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setDuration(kFadeMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this, &value, animation](const QVariant& v) {
                    value = v.toReal();
                    if (animation == actionsFade_ && actions_)
                        actions_->setOpacity(value);
                    update();
                });
        if (done)
            connect(animation, &QVariantAnimation::finished, this, done);
    }
    if (animation->state() == QAbstractAnimation::Running &&
        qFuzzyCompare(animation->endValue().toReal(), target))
        return;
    // Run even when already there (a fade undone before it moved): what follows its end, the
    // actions going, waits the fade's time as well.
    animation->stop();
    animation->setStartValue(value);
    animation->setEndValue(target);
    animation->start();
}

void ZVHistoryRow::followShown() {
    HistoryRowModel* row = model();
    const bool shown = row && (row->isHovered() || row->isMenuOpen());
    fadeTo(plateFade_, plate_, shown && !expanded() ? 1 : 0, nullptr);
    if (shown && !actions_)
        makeActions();
    fadeTo(actionsFade_, actionsOpacity_, shown ? 1 : 0, &ZVHistoryRow::actionsFaded);
}

void ZVHistoryRow::actionsFaded() {
    if (actionsOpacity_ > 0 || !actions_)
        return;
    // The actions exist only while they can be seen.
    actions_->setVisible(false);
    actions_->deleteLater();
    actions_ = nullptr;
}

void ZVHistoryRow::makeActions() {
    using namespace detail_HistoryRowItem;
    actions_ = new QQuickItem(this);
    actions_->setObjectName(QStringLiteral("actions-") + data_.entryID);
    actions_->setSize(QSizeF(kActionsWidth, 30));
    actions_->setOpacity(actionsOpacity_);
    struct Action {
        const char* name;
        const char* icon;
        const char* tooltip;
        const char* confirm;
    };
    static const Action all[] = {
        {"copy-", "zv-copy", QT_TRANSLATE_NOOP("HistoryRow", "Transkript kopieren"), "zv-check"},
        {"delete-", "zv-trash", QT_TRANSLATE_NOOP("HistoryRow", "Transkript löschen"), nullptr},
        {"more-", "zv-more", QT_TRANSLATE_NOOP("HistoryRow", "Mehr Optionen"), nullptr}};
    for (int i = 0; i < 3; ++i) {
        const Action& action = all[i];
        auto* button = makeCompletedChild<ZVGlyphButton>(actions_, [&](ZVGlyphButton* b) {
            b->shareEnvironment(env_);
            b->setObjectName(QLatin1String(action.name) + data_.entryID);
            b->setIconName(QLatin1String(action.icon));
            b->setTooltip(tr(action.tooltip));
            if (action.confirm)
                b->setConfirmIcon(QLatin1String(action.confirm));
            b->setX(i * 34);
        });
        button->installEventFilter(this);
        if (i == 0)
            connect(button, &ZVGlyphButton::activated, this, &ZVHistoryRow::copyClicked);
        else if (i == 1)
            connect(button, &ZVGlyphButton::activated, this, &ZVHistoryRow::deleteClicked);
        else
            connect(button, &ZVGlyphButton::activated, this, [this, button] { Q_EMIT moreClicked(button); });
    }
    relayout();
}

} // namespace zv
