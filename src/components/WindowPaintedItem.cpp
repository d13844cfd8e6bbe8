#include "components/WindowPaintedItem.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRegion>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

namespace detail_WindowPaintedItem {

template <class T> void append(QByteArray& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The words of a painting's place and the item's size, written one after another where they are
// gathered (on the stack), then taken into the key at once.
using KeyWords = QVarLengthArray<char, 384>;
template <class T, qsizetype N> void append(QVarLengthArray<char, N>& words, const T& value) {
    words.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
}

#if defined(__GNUC__) && defined(__x86_64__)
// Whether every 4-byte pixel of each row of `parts` (in pixels from `origin`) is `pixel`: 32 bytes
// at a time against the pixel repeated, the rows read once and nothing else read.
__attribute__((target("avx2"))) bool allOfPixelWide(const uchar* origin, qsizetype stride,
                                                     const QList<QRect>& parts, quint32 pixel) {
    const __m256i repeated = _mm256_set1_epi32(int(pixel));
    for (const QRect& part : parts) {
        const qsizetype length = qsizetype(part.width()) * 4;
        __m256i differs = _mm256_setzero_si256();
        for (int row = part.top(); row <= part.bottom(); ++row) {
            const uchar* at = origin + row * stride + part.x() * 4;
            qsizetype i = 0;
            for (; i + 128 <= length; i += 128) {
                const auto* block = reinterpret_cast<const __m256i*>(at + i);
                const __m256i a = _mm256_xor_si256(_mm256_loadu_si256(block), repeated);
                const __m256i b = _mm256_xor_si256(_mm256_loadu_si256(block + 1), repeated);
                const __m256i c = _mm256_xor_si256(_mm256_loadu_si256(block + 2), repeated);
                const __m256i d = _mm256_xor_si256(_mm256_loadu_si256(block + 3), repeated);
                differs = _mm256_or_si256(differs, _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)));
            }
            for (; i + 32 <= length; i += 32)
                differs = _mm256_or_si256(
                    differs, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i)), repeated));
            for (; i < length; i += 4) {
                quint32 word;
                std::memcpy(&word, at + i, 4);
                if (word != pixel)
                    return false;
            }
        }
        if (!_mm256_testz_si256(differs, differs))
            return false;
    }
    return true;
}

bool wideCompares() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// Where an item's painting lands in the window's image: the pixels of its rectangle that its
// clip lets it paint, row by row. It paints none of the others, so what lies there is no part of
// its picture.
struct Place {
    uchar* origin = nullptr; // the rectangle's first pixel
    qsizetype stride = 0;
    int pixelBytes = 4;
    QList<QRect> parts; // what the clip lets through, in pixels from the origin
    // What of that the painting hides with pixels of its own: no part of its backdrop.
    QList<QRect> hidden;
    // Where the item names it: the picture it first lays there, pixel for pixel from the
    // rectangle's origin (null: none).
    QImage under;

    // Calls `line(pixels, row, from, length)` for each row of each part, `from` and `length` in
    // bytes into the rectangle's row.
    template <class Line> void forEachLine(Line&& line) const {
        for (const QRect& part : parts)
            for (int row = part.top(); row <= part.bottom(); ++row)
                line(origin + row * stride + part.x() * pixelBytes, row, part.x() * pixelBytes,
                     part.width() * pixelBytes);
    }
    qsizetype bytes() const { return bytesOf(parts); }
    qsizetype bytesOf(const QList<QRect>& rects) const {
        qsizetype total = 0;
        for (const QRect& part : rects)
            total += qsizetype(part.width()) * part.height() * pixelBytes;
        return total;
    }
    QByteArray pixels() const {
        QByteArray out(bytes(), Qt::Uninitialized);
        char* to = out.data();
        forEachLine([&](const uchar* at, int, int, int length) {
            std::memcpy(to, at, size_t(length));
            to += length;
        });
        return out;
    }
    // The widest of its rows, in bytes.
    int widestLine() const {
        int widest = 0;
        for (const QRect& part : parts)
            widest = std::max(widest, part.width() * pixelBytes);
        return widest;
    }
    // Whether each of its rows holds the start of `line`, a row of one pixel repeated.
    bool eachLineStartsAs(const char* line) const {
#if defined(__GNUC__) && defined(__x86_64__)
        if (pixelBytes == 4 && wideCompares()) {
            quint32 pixel;
            std::memcpy(&pixel, line, 4);
            return allOfPixelWide(origin, stride, parts, pixel);
        }
#endif
        bool same = true;
        forEachLine([&](const uchar* at, int, int, int length) {
            same = same && std::memcmp(at, line, size_t(length)) == 0;
        });
        return same;
    }
};

// The pixels a painting was painted over: where they are all of one colour (a page's field, a
// card), a row of that colour stands for them all, else every byte of them is kept.
struct Backdrop {
    QByteArray pixels; // a row of the one colour, or every pixel
    bool solid = false;
    qsizetype bytes = 0;

    static Backdrop of(const Place& place) {
        Backdrop backdrop;
        backdrop.bytes = place.bytes();
        if (backdrop.bytes == 0)
            return backdrop;
        const int widest = place.widestLine();
        const QRect& first = place.parts.front();
        const uchar* pixel = place.origin + first.y() * place.stride + first.x() * place.pixelBytes;
        QByteArray line(widest, Qt::Uninitialized);
        for (int at = 0; at < widest; at += place.pixelBytes)
            std::memcpy(line.data() + at, pixel, size_t(place.pixelBytes));
        if (place.eachLineStartsAs(line.constData())) {
            backdrop.pixels = std::move(line);
            backdrop.solid = true;
            return backdrop;
        }
        backdrop.pixels = place.pixels();
        return backdrop;
    }
    // What keeping it costs.
    qsizetype size() const { return pixels.size(); }

    // Whether `place` holds these very pixels, byte for byte.
    bool heldBy(const Place& place) const {
        if (place.bytes() != bytes)
            return false;
        if (solid)
            return place.widestLine() <= pixels.size() && place.eachLineStartsAs(pixels.constData());
        const char* from = pixels.constData();
        bool same = true;
        place.forEachLine([&](const uchar* at, int, int, int length) {
            same = same && std::memcmp(at, from, size_t(length)) == 0;
            from += length;
        });
        return same;
    }
};

// What a painting changed over its backdrop: the runs of pixels that differ, row by row, and
// their new bytes. Put over the same backdrop, they give the painting's pixels.
struct Changes {
    struct Run {
        int row;
        int from;   // in bytes into the row
        int length; // in bytes
    };
    std::vector<Run> runs;
    QByteArray bytes;

    // Runs closer than this many pixels are taken as one (a run costs more than a few pixels).
    static constexpr int kGap = 8;
    // Over a picture of the item's own, the changes are its other parts drawn over it (text,
    // pills): their runs are wider apart, and copying a few more pixels costs less than a run.
    static constexpr int kGapOverUnder = 32;

    static Changes between(const Backdrop& backdrop, const Place& place) {
        if (backdrop.solid)
            return place.pixelBytes == 4 ? between<4, true>(backdrop.pixels.constData(), place)
                                         : between<0, true>(backdrop.pixels.constData(), place);
        if (place.pixelBytes == 4)
            return between<4, false>(backdrop.pixels.constData(), place);
        return between<0, false>(backdrop.pixels.constData(), place);
    }

    // With `Size` the pixels' size in bytes, known here (0: the place's); `Solid`: `below` is a
    // row of a backdrop of one colour, else every pixel of the backdrop.
    template <int Size, bool Solid> static Changes between(const char* below, const Place& place) {
        Changes changes;
        // Gathered at full size (a large painting changes most of its pixels), then cut to what it holds.
        changes.bytes.reserve(place.bytes());
        place.forEachLine([&](const uchar* now, int row, int lineFrom, int length) {
            changes.addLine<Size, Solid, kGap>(row, lineFrom, length, now, below, place.pixelBytes);
            if (!Solid)
                below += length;
        });
        changes.bytes.squeeze();
        return changes;
    }

    // What the painting changed over the picture it first laid where it hides what lies below
    // (`place.under`): put over that picture, they give the painting's pixels there. Compared a
    // block of pixels at a time, and kept by the block: what is drawn over a picture (text, pills)
    // changes most pixels of the blocks it touches, and a few unchanged pixels kept cost less than
    // finding where each run starts and ends.
    void addOverUnder(const Place& place) {
        constexpr int kBlock = 16 * 4; // bytes
        constexpr int kWide = 16 * kBlock;
        constexpr int kGapBytes = kGapOverUnder * 4;
        for (const QRect& part : place.hidden)
            for (int row = part.top(); row <= part.bottom(); ++row) {
                const uchar* now = place.origin + row * place.stride + part.x() * 4;
                const uchar* below = place.under.constScanLine(row) + part.x() * 4;
                const int length = part.width() * 4;
                const auto same = [&](int at, int bytes) {
                    return std::memcmp(now + at, below + at, size_t(bytes)) == 0;
                };
                int at = 0;
                while (at < length) {
                    while (at + kWide <= length && same(at, kWide))
                        at += kWide;
                    while (at < length && same(at, std::min(kBlock, length - at)))
                        at += kBlock;
                    if (at >= length)
                        break;
                    // A run goes on over the changed blocks and over gaps of at most
                    // kGapOverUnder unchanged pixels.
                    const int start = at;
                    int end = std::min(at + kBlock, length);
                    for (at = end; at < length && at - end <= kGapBytes;) {
                        const int bytes = std::min(kBlock, length - at);
                        if (!same(at, bytes))
                            end = at + bytes;
                        at += bytes;
                    }
                    add(row, part.x() * 4 + start, end - start, now + start);
                    at = end;
                }
            }
        bytes.squeeze();
    }

    // Adds the runs of one line of `length` bytes, `lineFrom` bytes into its row, that differ
    // from `below` (one pixel where `Solid`).
    template <int Size, bool Solid, int Gap>
    void addLine(int row, int lineFrom, int length, const uchar* now, const char* below, int placePixelBytes) {
        const int pixelBytes = Size > 0 ? Size : placePixelBytes;
        const int pixels = length / pixelBytes;
        const auto same = [&](int x) {
            return samePixel<Size>(now + x * pixelBytes, below + (Solid ? 0 : x * pixelBytes), pixelBytes);
        };
        int x = 0;
        while (x < pixels) {
            // Long stretches of the same pixels are passed a block at a time.
            if constexpr (!Solid) {
                constexpr int kBlock = 16;
                while (x + kBlock <= pixels && std::memcmp(now + x * pixelBytes, below + x * pixelBytes,
                                                           size_t(kBlock * pixelBytes)) == 0)
                    x += kBlock;
            }
            while (x < pixels && same(x))
                ++x;
            if (x == pixels)
                break;
            // A run goes on over the changed pixels and over gaps of at most `Gap` same ones.
            const int start = x;
            int last = x++;
            while (x < pixels) {
                if (!same(x))
                    last = x;
                else if (x - last > Gap)
                    break;
                ++x;
            }
            add(row, lineFrom + start * pixelBytes, (last + 1 - start) * pixelBytes, now + start * pixelBytes);
        }
    }

    // Whether two pixels of `Size` bytes (0: `bytes`) are the same: a word compared at once.
    template <int Size> static bool samePixel(const uchar* a, const char* b, int bytes) {
        if constexpr (Size == 4) {
            quint32 x, y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x == y;
        } else {
            return std::memcmp(a, b, size_t(bytes)) == 0;
        }
    }

    // Takes every pixel of `rects` (in the place) as changed.
    void addWhole(const Place& place, const QList<QRect>& rects) {
        // Grown once to hold them all (a banner's picture is large), not again and again.
        qsizetype rows = 0;
        for (const QRect& part : rects)
            rows += part.height();
        bytes.reserve(bytes.size() + place.bytesOf(rects));
        runs.reserve(runs.size() + size_t(rows));
        for (const QRect& part : rects)
            for (int row = part.top(); row <= part.bottom(); ++row)
                add(row, part.x() * place.pixelBytes, part.width() * place.pixelBytes,
                    place.origin + row * place.stride + part.x() * place.pixelBytes);
    }

    // Puts the picture below and these changes over it (made by addOverUnder) where the painting
    // hides what lies below, each pixel once: the picture's between the runs, the runs' own.
    void putOver(const Place& place, const QImage& under) const {
        const char* from = bytes.constData();
        auto run = runs.cbegin();
        for (const QRect& part : place.hidden)
            for (int row = part.top(); row <= part.bottom(); ++row) {
                uchar* line = place.origin + row * place.stride;
                const uchar* picture = under.constScanLine(row);
                int at = part.x() * 4;
                const int end = (part.x() + part.width()) * 4;
                for (; run != runs.cend() && run->row == row && run->from < end; ++run) {
                    std::memcpy(line + at, picture + at, size_t(run->from - at));
                    std::memcpy(line + run->from, from, size_t(run->length));
                    from += run->length;
                    at = run->from + run->length;
                }
                std::memcpy(line + at, picture + at, size_t(end - at));
            }
    }

    void put(const Place& place) const {
        const char* from = bytes.constData();
        for (const Run& run : runs) {
            std::memcpy(place.origin + run.row * place.stride + run.from, from, size_t(run.length));
            from += run.length;
        }
    }

    qsizetype size() const { return bytes.size() + qsizetype(runs.size() * sizeof(Run)); }

private:
    void add(int row, int from, int length, const uchar* pixels) {
        runs.push_back({row, from, length});
        bytes.append(reinterpret_cast<const char*>(pixels), length);
    }
};

// Keys are long (a label's whole text, fonts): hashed a word at a time, compared in full.
struct KeyHash {
    size_t operator()(const QByteArray& key) const noexcept {
        quint64 hash = quint64(key.size()) * 0x9e3779b97f4a7c15ULL;
        const char* at = key.constData();
        qsizetype left = key.size();
        for (; left >= 8; left -= 8, at += 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
            hash ^= hash >> 32;
        }
        for (; left > 0; --left, ++at)
            hash = (hash ^ quint8(*at)) * 0x100000001b3ULL;
        return size_t(hash ^ (hash >> 29));
    }
};

// The pictures kept for the whole run, least recently used out past the bound. A key may hold a
// few pictures, one for each backdrop it was drawn on. Main thread only.
class Pictures {
public:
    static constexpr qsizetype kBound = 16 << 20;
    // No picture larger than this is kept: it would push out many small ones.
    static constexpr qsizetype kLargest = kBound / 8;
    static constexpr int kBackdropsPerKey = 4;

    static Pictures& shared() {
        static auto* const pictures = [] {
            auto* made = new Pictures;
            // Glyphs are shaped anew once the application's fonts change: what they drew is gone.
            if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [made] { made->clear(); });
            return made;
        }();
        return *pictures;
    }

    // Puts back the picture of `key` drawn over what `place` holds now; false where there is none.
    bool putBack(const QByteArray& key, const Place& place) {
        const auto [from, to] = byKey_.equal_range(key);
        for (auto found = from; found != to; ++found) {
            const Entry picture = found->second;
            if (!picture->backdrop.heldBy(place))
                continue;
            picture->changes.put(place);
            if (!picture->under.isNull())
                picture->overUnder.putOver(place, picture->under);
            picture->used = ++tick_;
            order_.splice(order_.begin(), order_, picture);
            ++reused_;
            return true;
        }
        return false;
    }

    // Keeps what `place` shows now, painted over `backdrop`.
    void keep(const QByteArray& key, Backdrop backdrop, const Place& place) {
        if (backdrop.bytes + place.bytesOf(place.hidden) > kLargest)
            return;
        Changes changes = Changes::between(backdrop, place);
        Changes overUnder;
        if (place.under.isNull())
            changes.addWhole(place, place.hidden);
        else
            overUnder.addOverUnder(place);
        // The picture below is the item's own, held where the item draws it from (shared, not
        // copied): it adds nothing here.
        const qsizetype size = backdrop.size() + changes.size() + overUnder.size();
        // The key's least recently used backdrop goes first.
        int held = 0;
        auto oldest = order_.end();
        const auto [from, to] = byKey_.equal_range(key);
        for (auto found = from; found != to; ++found) {
            ++held;
            if (oldest == order_.end() || found->second->used < oldest->used)
                oldest = found->second;
        }
        if (held >= kBackdropsPerKey)
            drop(oldest);
        order_.push_front(Picture{key, std::move(backdrop), std::move(changes), std::move(overUnder), place.under, size, ++tick_});
        byKey_.emplace(key, order_.begin());
        bytes_ += size;
        ++kept_;
        while (bytes_ > kBound && !order_.empty())
            drop(std::prev(order_.end()));
    }

    void clear() {
        byKey_.clear();
        order_.clear();
        bytes_ = 0;
    }

    ZVWindowPaintedItem::KeptPictures counts() const { return {reused_, kept_, bytes_}; }

private:
    struct Picture {
        QByteArray key;
        Backdrop backdrop;
        Changes changes;
        Changes overUnder; // where it hides what lies below, put over `under`
        QImage under;
        qsizetype size = 0;
        quint64 used = 0;
    };
    using Entry = std::list<Picture>::iterator;

    void drop(Entry picture) {
        const auto [from, to] = byKey_.equal_range(picture->key);
        for (auto found = from; found != to; ++found)
            if (found->second == picture) {
                byKey_.erase(found);
                break;
            }
        bytes_ -= picture->size;
        order_.erase(picture);
    }

    std::list<Picture> order_; // most recently used first
    std::unordered_multimap<QByteArray, Entry, KeyHash> byKey_;
    qsizetype bytes_ = 0;
    quint64 tick_ = 0;
    qint64 reused_ = 0;
    qint64 kept_ = 0;
};

// Whether `scale` is a whole number of pixels per point (1, 2, …).
bool wholeScale(qreal scale) {
    return scale >= 1 && scale == std::floor(scale) && scale <= 16;
}

// Where the item's painting with `painter` would land, when it can be kept: into an image, moved
// and scaled only, by `transform` (from the item to the image's pixels). `parts` are where it draws, in the
// item (`rect`, the whole item, when empty); `entryClip` is the clip before the item's own, mapped to the
// image's pixels (null: no clip); `key` gets what the painting depends on besides the item: where it is cut
// by that clip among it.
std::optional<Place> keptPlace(QPainter* painter, const QTransform& transform, const QRectF& rect,
                               const QList<QRectF>& parts, const ZVWindowPaintedItem::OpaqueCover& opaque,
                               const std::optional<QRegion>& entryClip, KeyWords& key) {
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    const int depth = image->depth();
    if (depth < 8 || depth % 8 != 0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() || transform.m11() <= 0)
        return std::nullopt;
    // Every pixel the item, or each part it names, touches at all: the clip to the parts paints
    // no other.
    QRect covered;
    std::optional<QRegion> drawn;
    if (parts.isEmpty()) {
        covered = transform.mapRect(rect).toAlignedRect();
    } else {
        drawn.emplace();
        for (const QRectF& part : parts)
            *drawn += transform.mapRect(part.intersected(rect)).toAlignedRect();
        covered = drawn->boundingRect();
    }
    if (covered.isEmpty() || !image->rect().contains(covered))
        return std::nullopt;
    // A clip that cuts the item (the renderer's own bounds of a node placed off whole pixels, a
    // view's edge) shapes the picture: the same cut gives the same pixels.
    QRegion inside;
    if (drawn)
        inside = entryClip ? entryClip->intersected(*drawn) : *drawn;
    else
        inside = entryClip ? entryClip->intersected(covered) : QRegion(covered);
    if (inside.isEmpty())
        return std::nullopt;
    // Where the parts lie in the item is part of the picture.
    append(key, int(parts.size()));
    for (const QRectF& part : parts)
        append(key, part);
    // The whole pixels the painting hides, of those it paints.
    QRegion hidden;
    for (const QRectF& part : opaque.parts) {
        const QRectF mapped = transform.mapRect(part);
        const QPoint from(int(std::ceil(mapped.left())), int(std::ceil(mapped.top())));
        const QPoint to(int(std::floor(mapped.right())) - 1, int(std::floor(mapped.bottom())) - 1);
        if (to.x() >= from.x() && to.y() >= from.y())
            hidden += QRect(from, to);
    }
    hidden &= inside;
    append(key, int(opaque.parts.size()));
    for (const QRectF& part : opaque.parts)
        append(key, part);
    Place place;
    for (const QRect& part : inside.subtracted(hidden))
        place.parts.push_back(part.translated(-covered.topLeft()));
    for (const QRect& part : hidden)
        place.hidden.push_back(part.translated(-covered.topLeft()));
    if (place.hidden.isEmpty() && place.parts.size() == 1 &&
        place.parts.front() == QRect(QPoint(0, 0), covered.size())) {
        append(key, 0);
    } else {
        append(key, int(place.parts.size()));
        for (const QRect& part : std::as_const(place.parts))
            append(key, part);
        append(key, int(place.hidden.size()));
        for (const QRect& part : std::as_const(place.hidden))
            append(key, part);
    }
    // Glyphs and shapes land on the same pixels where the item moves by whole pixels; placed off
    // whole pixels, the picture is kept for its own place only.
    const qreal dx = transform.dx(), dy = transform.dy();
    append(key, transform.m11());
    append(key, dx == std::floor(dx) ? 0.0 : dx);
    append(key, dy == std::floor(dy) ? 0.0 : dy);
    append(key, int(image->format()));
    append(key, image->devicePixelRatio());
    append(key, painter->opacity());
    place.pixelBytes = depth / 8;
    // The picture the item first lays where it hides what lies below: only what the painting
    // changes over it there needs keeping. Its pixels must be the window's size and lie over every
    // hidden part.
    const QImage& under = opaque.picture;
    if (!under.isNull() && !place.hidden.isEmpty() && place.pixelBytes == 4 && under.depth() == 32 &&
        std::all_of(place.hidden.cbegin(), place.hidden.cend(),
                    [&](const QRect& part) { return under.rect().contains(part); }))
        place.under = under;
    place.origin = const_cast<uchar*>(image->constScanLine(covered.y())) + covered.x() * place.pixelBytes;
    place.stride = image->bytesPerLine();
    return place;
}

// Paints its item with the software renderer's painter when the renderer draws the node.
class DirectNode : public QSGRenderNode {
public:
    explicit DirectNode(ZVWindowPaintedItem* item) : item_(item) {}

    void render(const RenderState* state) override {
        QQuickWindow* window = item_->window();
        if (!window)
            return;
        auto* painter = static_cast<QPainter*>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The renderer hands over where the item may paint: what of it shows through its
        // ancestors' clips and needs drawing in this frame. An item scrolled out of its view, or
        // with nothing of it to draw anew, is handed an empty region and paints nothing: painting
        // it unclipped would draw it over whatever lies outside the view, where no later frame
        // draws again.
        const QRegion* clip = state->clipRegion();
        if (clip && clip->isEmpty())
            return;
        const bool clipped = clip != nullptr;
        const qreal opacity = inheritedOpacity();
        // Pictures are kept on the main thread, the one that made the items.
        const QByteArray itemKey =
            opacity >= 1 && QThread::currentThread() == QCoreApplication::instance()->thread()
                ? item_->pictureKey()
                : QByteArray();
        // Where the item's picture would be drawn: moved to whole pixels unless the item says.
        QTransform transform = matrix()->toTransform();
        if (item_->wholePixelPlacement() && transform.type() <= QTransform::TxTranslate)
            transform = QTransform::fromTranslate(std::round(transform.dx()), std::round(transform.dy()));
        const QList<QRectF> parts = item_->paintedParts();
        const auto hints =
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
        const bool smooth = item_->antialiasing();
        // As QQuickPaintedItem paints into its picture: clipped to the item, with its hints. The
        // clip first: it is in the window's coordinates.
        const auto setUp = [&] {
            if (clipped)
                painter->setClipRegion(*clip, Qt::IntersectClip);
            painter->setTransform(transform);
            painter->setClipRect(rect(), Qt::IntersectClip);
        };
        if (opacity < 1 || itemKey.isEmpty()) {
            setUp();
            if (opacity >= 1) {
                painter->setRenderHints(hints, smooth);
                paintIn(painter, parts);
                return;
            }
        } else {
            // Where the painter draws in the window's pixels as it is handed over (the renderer
            // hands every node over so), the painting's place and clip follow from the item's
            // transform and the clips alone, and a picture is put back without setting it up.
            const bool plain =
                painter->worldTransform().isIdentity() && painter->deviceTransform().isIdentity();
            // What is clipped so far, in the image's pixels, for a picture that may be kept.
            std::optional<QRegion> entryClip;
            bool keepable = true;
            QTransform device = transform;
            if (plain) {
                if (painter->hasClipping())
                    entryClip = clipped ? painter->clipRegion().intersected(*clip) : painter->clipRegion();
                else if (clipped)
                    entryClip = *clip;
            } else {
                if (clipped)
                    painter->setClipRegion(*clip, Qt::IntersectClip);
                if (painter->hasClipping()) {
                    const QTransform entry = painter->deviceTransform();
                    keepable = entry.type() <= QTransform::TxScale && entry.dx() == std::floor(entry.dx()) &&
                               entry.dy() == std::floor(entry.dy()) && entry.m11() == entry.m22() &&
                               wholeScale(entry.m11());
                    if (keepable)
                        entryClip = entry.map(painter->clipRegion());
                }
                painter->setTransform(transform);
                painter->setClipRect(rect(), Qt::IntersectClip);
                device = painter->deviceTransform();
            }
            KeyWords words;
            append(words, item_->metaObject());
            append(words, rect().width());
            append(words, rect().height());
            append(words, smooth);
            const std::optional<Place> place =
                keepable ? keptPlace(painter, device, rect(), parts, item_->opaqueCover(), entryClip, words)
                         : std::nullopt;
            if (!place) {
                if (plain)
                    setUp();
                painter->setRenderHints(hints, smooth);
                paintIn(painter, parts);
                return;
            }
            QByteArray key;
            key.reserve(words.size() + itemKey.size());
            key.append(words.constData(), words.size());
            key.append(itemKey);
            Pictures& pictures = Pictures::shared();
            if (pictures.putBack(key, *place))
                return;
            Backdrop backdrop = Backdrop::of(*place);
            if (plain)
                setUp();
            painter->setRenderHints(hints, smooth);
            paintIn(painter, parts);
            pictures.keep(key, std::move(backdrop), *place);
            return;
        }
        // A translucent item is painted whole and shown at its opacity, as its picture would be.
        const qreal dpr = window->effectiveDevicePixelRatio();
        QImage layer(QSize(int(std::ceil(rect().width() * dpr)), int(std::ceil(rect().height() * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(hints, smooth);
        paintIn(&layerPainter, parts);
        layerPainter.end();
        painter->setOpacity(opacity);
        painter->drawImage(QPointF(0, 0), layer);
    }
    StateFlags changedStates() const override { return {}; }
    // An item that fills all of itself with opaque paint (`opaquePainting`) hides what lies
    // below it while it shows in full: the renderer then leaves that out, as it does below an
    // opaque rectangle.
    RenderingFlags flags() const override {
        if (!item_->opaquePainting())
            return BoundedRectRendering;
        for (const QQuickItem* at = item_; at; at = at->parentItem())
            if (at->opacity() < 1)
                return BoundedRectRendering;
        return BoundedRectRendering | OpaqueRendering;
    }
    QRectF rect() const override { return QRectF(0, 0, item_->width(), item_->height()); }

private:
    // Paints the item, clipped to the parts it draws on when it names them.
    void paintIn(QPainter* painter, const QList<QRectF>& parts) {
        if (parts.size() == 1) {
            painter->setClipRect(parts.front(), Qt::IntersectClip);
        } else if (!parts.isEmpty()) {
            QPainterPath drawn;
            for (const QRectF& part : parts)
                drawn.addRect(part);
            painter->setClipPath(drawn, Qt::IntersectClip);
        }
        item_->paint(painter);
    }

    ZVWindowPaintedItem* item_;
};

} // namespace detail_WindowPaintedItem

PictureKey& PictureKey::add(bool value) {
    bytes_.append(value ? '1' : '0');
    return *this;
}

PictureKey& PictureKey::add(int value) {
    detail_WindowPaintedItem::append(bytes_, value);
    return *this;
}

PictureKey& PictureKey::add(qint64 value) {
    detail_WindowPaintedItem::append(bytes_, value);
    return *this;
}

PictureKey& PictureKey::add(qreal value) {
    detail_WindowPaintedItem::append(bytes_, value);
    return *this;
}

PictureKey& PictureKey::add(QStringView text) {
    detail_WindowPaintedItem::append(bytes_, text.size());
    bytes_.append(reinterpret_cast<const char*>(text.data()), text.size() * qsizetype(sizeof(QChar)));
    return *this;
}

PictureKey& PictureKey::add(const QByteArray& bytes) {
    detail_WindowPaintedItem::append(bytes_, bytes.size());
    bytes_.append(bytes.constData(), bytes.size());
    return *this;
}

PictureKey& PictureKey::add(const QColor& color) {
    // A colour paints by its value alone; an invalid one is told apart from transparent black.
    detail_WindowPaintedItem::append(bytes_, color.isValid());
    detail_WindowPaintedItem::append(bytes_, color.rgba64());
    return *this;
}

PictureKey& PictureKey::add(const QFont& font) {
    // Items draw in a few fonts, each made afresh for each item: their keys are kept (main thread
    // only, as painting is).
    struct Named {
        QFont font;
        QByteArray key;
    };
    static auto* const named = new std::vector<Named>;
    for (const Named& n : *named)
        if (n.font == font)
            return add(n.key);
    if (named->size() >= 32)
        named->clear();
    const QString key = font.key();
    named->push_back({font, QByteArray(reinterpret_cast<const char*>(key.constData()),
                                       key.size() * qsizetype(sizeof(QChar)))});
    return add(named->back().key);
}

ZVWindowPaintedItem::ZVWindowPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

ZVWindowPaintedItem::KeptPictures ZVWindowPaintedItem::keptPictures() {
    return detail_WindowPaintedItem::Pictures::shared().counts();
}

void ZVWindowPaintedItem::forgetKeptPictures() {
    detail_WindowPaintedItem::Pictures::shared().clear();
}

ZVWindowPaintedItem::~ZVWindowPaintedItem() = default;

QSGNode* ZVWindowPaintedItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
    // A node of Qt's picture stays that.
    if (old && !direct_)
        return QQuickPaintedItem::updatePaintNode(old, data);
    QQuickWindow* shownIn = window();
    // Painting as the window is drawn reads the item then: only where that happens on the item's
    // own thread, and only the software renderer hands out its painter.
    direct_ = shownIn && QThread::currentThread() == thread() &&
              shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!direct_) {
        delete old;
        return QQuickPaintedItem::updatePaintNode(nullptr, data);
    }
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = old ? static_cast<detail_WindowPaintedItem::DirectNode*>(old)
                     : new detail_WindowPaintedItem::DirectNode(this);
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

} // namespace zv
