#include "components/HomeHeroItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/FlowLayout.h"
#include "components/HomeHeroCard.h"
#include "components/ImageItems.h"
#include "components/KeyCaps.h"
#include "components/MainShortcutFieldModel.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace detail_HomeHeroItem {

// The readiness line: a dot and the text beside it in white, semibold, 34 high and 8 wider than
// dot and text.
constexpr qreal kReadinessHeight = 34;
constexpr qreal kDot = 8;
constexpr qreal kDotSpacing = 9;
// The line below the headline goes 6 below it and the pills 18 below that; the last words go 4
// below the first line when they do not fit beside the keys.
constexpr qreal kNotePadding = 6;
constexpr qreal kShortcutsGap = 18;
constexpr qreal kSecondRowGap = 4;
// The headline's keys: large caps 40 high, 7 apart.
constexpr qreal kCapHeight = 40;
constexpr qreal kCapSpacing = 7;

const QFont& readinessFont() {
    static const QFont* const made =
        new QFont(textItemFont(ZVTextStyle::label().withWeight(QFont::DemiBold)));
    return *made;
}

// The hero's few texts (readiness lines, the headline's words), each shaped once and its glyphs
// kept (main thread only). A change of the application's fonts lays them out anew.
KeptLines& readinessLines() {
    static auto* const kept = new KeptLines(64);
    return *kept;
}

KeptLines& titleLines() {
    static auto* const lines = new KeptLines(64);
    return *lines;
}

// The headline's words and the line below, in white on the picture, as Text items set them.
struct Looks {
    ZVTextStyle title = ZVTextStyle::screenTitle().withSize(31.2);
    ZVTextStyle note = ZVTextStyle::bodyRegular();
    QFont titleFont = textItemFont(title);
    QFont noteFont = textItemFont(note);
    // A line's height: the style's fixed line height where it has one, else the font's.
    qreal titleLineHeight = title.lineSpacing() > 0 ? title.textLineHeight() : 0;
    qreal noteLineHeight = note.lineSpacing() > 0 ? note.textLineHeight() : 0;
    QColor titleInk = Qt::white;
    QColor noteInk = QColor::fromRgbF(1, 1, 1, 0.9);
};

const Looks& looks() {
    static const Looks* const made = new Looks;
    return *made;
}

// One line of the headline as a Text item of one line shows it: its height is its fixed line
// height, or the font's.
TextLine titleLine(const QString& text) {
    TextLine line = titleLines().line(text, looks().titleFont);
    if (looks().titleLineHeight > 0)
        line.height = looks().titleLineHeight;
    return line;
}

// The line below the headline, wrapped at word boundaries at `width` as a Text item wraps it,
// each line one fixed line height below the last.
struct Note {
    QList<QGlyphRun> glyphs;
    qreal height = 0;
};

Note layOutNote(const QString& source, qreal width) {
    const Looks& l = looks();
    Note note;
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, l.noteFont);
    // The glyphs shaped to break the lines are the ones drawn: kept past endLayout(), which would
    // otherwise drop them and have glyphRuns() shape the text a second time.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    qreal y = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(0, width));
        line.setPosition(QPointF(0, y));
        y += l.noteLineHeight > 0 ? l.noteLineHeight : line.height();
        ++lines;
    }
    layout.endLayout();
    if (lines == 0)
        y = l.noteLineHeight > 0 ? l.noteLineHeight : QFontMetricsF(l.noteFont).height();
    note.glyphs = layout.glyphRuns();
    note.height = y;
    return note;
}

// The same line at the same width each time the hero is made: laid out once per text and width
// (main thread only, a few kept).
const Note& laidOutNote(const QString& text, qreal width) {
    struct Kept {
        QString text;
        qreal width;
        Note note;
    };
    static auto* const kept = [] {
        auto* notes = new std::vector<Kept>;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [notes] { notes->clear(); });
        return notes;
    }();
    for (const Kept& k : *kept)
        if (k.width == width && k.text == text)
            return k.note;
    if (kept->size() >= 16)
        kept->clear();
    kept->push_back({text, width, layOutNote(text, width)});
    return kept->back().note;
}

// The dot as the software scene graph draws a round rectangle: an antialiased disc on a clear
// picture of its own, put on the window unsmoothed, kept per colour (main thread only).
const QImage& disc(const QColor& color, qreal dpr) {
    struct Disc {
        QRgb color;
        qreal dpr;
        QImage image;
    };
    static auto* const made = new std::vector<Disc>;
    for (const Disc& d : *made)
        if (d.color == color.rgba() && d.dpr == dpr)
            return d.image;
    if (made->size() > 8)
        made->clear();
    const int side = int(std::lround(kDot * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, kDot, kDot));
    painter.end();
    made->push_back({color.rgba(), dpr, std::move(image)});
    return made->back().image;
}

QColor dotColor(bool ready, const ZVEnv* env) {
    if (ready)
        return QColor::fromRgbF(61 / 255.0, 209 / 255.0, 122 / 255.0, 1);
    return paletteColors(env && env->dark() ? ColorScheme::dark : ColorScheme::light).zvAccent;
}

// The headline keys' picture: their caps over the room their material's shadows need.
QImage capsPicture(const ZVHomeHeroPart* keys, const std::vector<ZVKeycapRow::Cap>& caps,
                   const ZVKeycapRow::Look& look, qreal dpr) {
    const qreal margin = look.margin;
    return ZVKeycapRow::picture(caps, look, keys->size() + QSizeF(2 * margin, 2 * margin), dpr);
}

// The shortcut a part shows, as it is stored (none without a field or a shortcut).
DictationShortcut shortcutOf(const ZVHomeHeroPart* part) {
    return part->field() ? part->field()->shortcut().value_or(DictationShortcut{}) : DictationShortcut{};
}

// The height the hero last laid out to, which the next one starts at (main thread only).
qreal lastHeight = ZVHomeHeroCard::kMinimumHeight;

qreal pixelRatio(const QQuickItem* item) {
    return item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
}

// Where a part at `at` in the hero paints from, as an item there would: moved to whole pixels
// unless it draws text in place of Text items, which paint from their exact place.
QTransform placed(const QTransform& hero, QPointF at, bool wholePixels) {
    QTransform transform = hero;
    transform.translate(at.x(), at.y());
    if (wholePixels && transform.type() <= QTransform::TxTranslate)
        transform = QTransform::fromTranslate(std::round(transform.dx()), std::round(transform.dy()));
    return transform;
}

} // namespace detail_HomeHeroItem

ZVHomeHeroPart::ZVHomeHeroPart(QQuickItem* parent) : ZVBareButton(parent) {}

ZVHomeHeroPart::~ZVHomeHeroPart() = default;

void ZVHomeHeroPart::setEditing(bool on) {
    if (editing_ == on)
        return;
    editing_ = on;
    Q_EMIT editingChanged();
    updateLit();
    if (editing_ && shortcut_ && !editor_)
        Q_EMIT hero()->editorWanted(this);
}

// The hero that made it, which shows it.
ZVHomeHero* ZVHomeHeroPart::hero() const {
    return static_cast<ZVHomeHero*>(parentItem());
}

void ZVHomeHeroPart::setTip(QObject* tip) {
    if (tip_ == tip)
        return;
    tip_ = tip;
    Q_EMIT tipChanged();
}

void ZVHomeHeroPart::setEditor(QObject* editor) {
    if (editor_ == editor)
        return;
    editor_ = editor;
    Q_EMIT editorChanged();
}

void ZVHomeHeroPart::setOpen(bool open) {
    if (open_ == open)
        return;
    open_ = open;
    updateLit();
}

void ZVHomeHeroPart::setField(MainShortcutFieldModel* field) {
    if (field_ == field)
        return;
    field_ = field;
    Q_EMIT fieldChanged();
}

void ZVHomeHeroPart::hoverChange() {
    updateLit();
    if (hovered() && shortcut_ && !tip_)
        Q_EMIT hero()->tipWanted(this);
}

void ZVHomeHeroPart::updateLit() {
    const bool lit = hovered() || open_ || editing_;
    if (lit_ == lit)
        return;
    lit_ = lit;
    Q_EMIT litChanged();
    hero()->partLit(this);
}

void ZVHomeHeroPart::nameKeys(const QString& label) {
    if (face_.keyCaps().empty() && !keysPart_)
        return;
    if (!keysPart_) {
        keysPart_ = new QQuickItem(this);
        keysAccessibility_.attachWhenActive(keysPart_, QAccessible::StaticText);
    }
    keysAccessibility_.setName(label);
    const qreal margin = face_.keysMargin();
    const QRectF rect = face_.keysRect();
    keysPart_->setPosition(rect.topLeft() + QPointF(margin, margin));
    keysPart_->setSize(rect.size() - QSizeF(2 * margin, 2 * margin));
}

ZVHomeHero::ZVHomeHero(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    setAntialiasing(true);
    // Its texts paint from their exact place, as Text items do; its pictures from whole pixels.
    setWholePixelPlacement(false);
    // Its own words, unless it is given others: set here, a main window's hero takes no binding
    // for each (the interface's language is chosen as the application starts). Set as they are
    // kept: an item counts as complete until QML begins making it, and a setter would lay it out.
    leading_ = QCoreApplication::translate("HeroSection", "Halte");
    trailing_ = QCoreApplication::translate("HeroSection", "und sprich.");
    note_ = QCoreApplication::translate("HeroSection",
                                        "Du diktierst in jedes Textfeld, in dem dein Cursor steht.");
    keysPlaceholder_ = QCoreApplication::translate("HeroSection", "Aufnehmen");
    changeDescription_ = QCoreApplication::translate("HeroSection", "Kürzel ändern");
    assistantCaption_ = QCoreApplication::translate("HeroSection", "Assistent");
    translationCaption_ = QCoreApplication::translate("HeroSection", "Live-Übersetzung");
    leadingLine_ = detail_HomeHeroItem::titleLine(leading_);
    trailingLine_ = detail_HomeHeroItem::titleLine(trailing_);
}

// Sized as QML begins making it: an item counts as complete until then, and a size given in the
// constructor would have it lay out before it has its parts. It takes the height the last hero
// laid out to (the card's least before the first): a page places what lies below it before it
// completes, and a hero as high as the one before, as nearly every one is, has all of that placed
// once, not a second time as it lays out.
void ZVHomeHero::classBegin() {
    ZVWindowPaintedItem::classBegin();
    setImplicitHeight(detail_HomeHeroItem::lastHeight);
}

ZVHomeHero::~ZVHomeHero() = default;

void ZVHomeHero::setReadinessText(const QString& text) {
    if (readinessText_ == text)
        return;
    readinessText_ = text;
    readinessAccessibility_.setName(text);
    Q_EMIT contentChanged();
    relayout();
}

void ZVHomeHero::setReady(bool ready) {
    if (ready_ == ready)
        return;
    ready_ = ready;
    Q_EMIT contentChanged();
    update();
}

void ZVHomeHero::setMicrophoneCaption(const QString& caption) {
    if (microphoneCaption_ == caption)
        return;
    microphoneCaption_ = caption;
    Q_EMIT contentChanged();
    relayout();
}

void ZVHomeHero::setLanguageCaption(const QString& caption) {
    if (languageCaption_ == caption)
        return;
    languageCaption_ = caption;
    Q_EMIT contentChanged();
    relayout();
}

void ZVHomeHero::setDeviceCaption(const QString& caption) {
    if (deviceCaption_ == caption)
        return;
    deviceCaption_ = caption;
    Q_EMIT contentChanged();
    updateDevice();
    relayout();
}

void ZVHomeHero::setMicrophoneOpen(bool open) {
    if (microphoneOpen_ == open)
        return;
    microphoneOpen_ = open;
    if (microphone_)
        microphone_->setOpen(open);
    Q_EMIT microphoneOpenChanged();
}

void ZVHomeHero::setLanguageOpen(bool open) {
    if (languageOpen_ == open)
        return;
    languageOpen_ = open;
    if (language_)
        language_->setOpen(open);
    Q_EMIT languageOpenChanged();
}

void ZVHomeHero::setShortcuts(MainShortcutFields* shortcuts) {
    if (shortcuts_ == shortcuts)
        return;
    shortcuts_ = shortcuts;
    if (isComponentComplete()) {
        for (auto [part, field] : {std::pair{keys_, shortcuts ? shortcuts->dictation() : nullptr},
                                   std::pair{assistant_, shortcuts ? shortcuts->assistant() : nullptr},
                                   std::pair{translation_, shortcuts ? shortcuts->translation() : nullptr}}) {
            if (part->field_)
                disconnect(part->field_, nullptr, this, nullptr);
            part->setField(field);
            followField(field);
        }
    }
    Q_EMIT shortcutsChanged();
    relayout();
}

void ZVHomeHero::setLeading(const QString& text) {
    if (leading_ == text)
        return;
    leading_ = text;
    leadingLine_ = detail_HomeHeroItem::titleLine(leading_);
    Q_EMIT textsChanged();
    relayout();
}

void ZVHomeHero::setTrailing(const QString& text) {
    if (trailing_ == text)
        return;
    trailing_ = text;
    trailingLine_ = detail_HomeHeroItem::titleLine(trailing_);
    Q_EMIT textsChanged();
    relayout();
}

void ZVHomeHero::setNote(const QString& text) {
    if (note_ == text)
        return;
    note_ = text;
    noteWidth_ = -1;
    Q_EMIT textsChanged();
    relayout();
}

void ZVHomeHero::setKeysPlaceholder(const QString& text) {
    if (keysPlaceholder_ == text)
        return;
    keysPlaceholder_ = text;
    Q_EMIT textsChanged();
    relayout();
}

void ZVHomeHero::setChangeDescription(const QString& text) {
    if (changeDescription_ == text)
        return;
    changeDescription_ = text;
    for (ZVHomeHeroPart* part : {keys_, assistant_, translation_})
        if (part)
            part->setAccessibleDescription(text);
    Q_EMIT textsChanged();
}

void ZVHomeHero::setAssistantCaption(const QString& caption) {
    if (assistantCaption_ == caption)
        return;
    assistantCaption_ = caption;
    Q_EMIT textsChanged();
    relayout();
}

void ZVHomeHero::setTranslationCaption(const QString& caption) {
    if (translationCaption_ == caption)
        return;
    translationCaption_ = caption;
    Q_EMIT textsChanged();
    relayout();
}

ZVHomeHeroPart* ZVHomeHero::makePart(const QString& name, const QString& icon, QQuickItem* after) {
    auto* part = makeCompletedChild<ZVHomeHeroPart>(this, [&](ZVHomeHeroPart* made) {
        made->setObjectName(name);
        made->shareEnvironment(env_);
        made->setTakesFocus(true);
        made->face_.iconName = icon;
    });
    if (after)
        part->stackAfter(after);
    return part;
}

// A shortcut shows a tip when the pointer rests on it and an editor when clicked, each made the
// first time it is wanted: most never show either.
ZVHomeHeroPart* ZVHomeHero::makeShortcutPart(const QString& name, MainShortcutFieldModel* field,
                                             QQuickItem* after) {
    auto* part = makeCompletedChild<ZVHomeHeroPart>(this, [&](ZVHomeHeroPart* made) {
        made->setObjectName(name);
        made->shareEnvironment(env_);
        made->field_ = field;
        made->shortcut_ = true;
        made->face_.chevron = false;
        made->setAccessibleDescription(changeDescription_);
    });
    if (after)
        part->stackAfter(after);
    connect(part, &ZVBareButton::clicked, part, [part] { part->setEditing(true); });
    followField(field);
    return part;
}

// The headline's caps' glass is lit with its keys; the others show their glass lit.
void ZVHomeHero::partLit(ZVHomeHeroPart* part) {
    if (part == keys_)
        relayout();
    else
        update();
}

void ZVHomeHero::followField(MainShortcutFieldModel* field) {
    if (field)
        connect(field, &MainShortcutFieldModel::shortcutChanged, this, &ZVHomeHero::relayout);
}

// The device's pill is made only while one is connected: most never connect one.
void ZVHomeHero::updateDevice() {
    if (!isComponentComplete())
        return;
    if (deviceCaption_.isEmpty()) {
        delete std::exchange(device_, nullptr);
        return;
    }
    if (device_)
        return;
    device_ = makePart(QStringLiteral("heroDevice"), QString(), microphone_);
    device_->face_.chevron = false;
    device_->setEnabled(false);
}

void ZVHomeHero::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    // The hero stays where the page made it.
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVHomeHero::relayout);
    // In the order the tab key and assistive technology go through them.
    microphone_ = makePart(QStringLiteral("heroMicrophone"), QStringLiteral("zv-mic"), nullptr);
    microphone_->setOpen(microphoneOpen_);
    connect(microphone_, &ZVBareButton::clicked, this, &ZVHomeHero::microphoneClicked);
    language_ = makePart(QStringLiteral("heroLanguage"), QStringLiteral("zv-translate"), microphone_);
    language_->setOpen(languageOpen_);
    connect(language_, &ZVBareButton::clicked, this, &ZVHomeHero::languageClicked);
    MainShortcutFields* fields = shortcuts_;
    // The headline's keys take no focus: the pills after them do.
    keys_ = makeShortcutPart(QStringLiteral("heroHeadlineKeys"), fields ? fields->dictation() : nullptr,
                             language_);
    keys_->setTakesFocus(false);
    assistant_ = makeShortcutPart(QStringLiteral("heroShortcut-assistant"),
                                  fields ? fields->assistant() : nullptr, keys_);
    assistant_->setTakesFocus(true);
    translation_ = makeShortcutPart(QStringLiteral("heroShortcut-translation"),
                                    fields ? fields->translation() : nullptr, assistant_);
    translation_->setTakesFocus(true);
    updateDevice();
    relayout();
}

// Its height follows what it lays out; only its width changes that.
void ZVHomeHero::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

void ZVHomeHero::relayout() {
    if (!isComponentComplete())
        return;
    layout_.run([this] { layOutOnce(); });
}

void ZVHomeHero::layOutOnce() {
    using namespace detail_HomeHeroItem;
    const bool dark = env_ && env_->dark();
    const QPointF origin(ZVHomeHeroCard::kLeading, ZVHomeHeroCard::kTop);
    const qreal contentWidth = width() - ZVHomeHeroCard::kLeading - ZVHomeHeroCard::kTrailing;

    // The top row: the readiness line, a dot and its text 9 apart, each centred in the row as
    // anchors centre them, the row centred in the line; then the pills.
    readinessLine_ =
        readinessText_.isEmpty() ? TextLine{} : readinessLines().line(readinessText_, readinessFont());
    const qreal markRowHeight = std::max(kDot, readinessLine_.height);
    const qreal markRowY = anchoredCentre(kReadinessHeight, markRowHeight);
    const QSizeF markSize(kDot + kDotSpacing + readinessLine_.width + 8, kReadinessHeight);
    for (auto [pill, caption] :
         {std::pair{microphone_, microphoneCaption_}, std::pair{device_, deviceCaption_},
          std::pair{language_, languageCaption_}}) {
        if (!pill)
            continue;
        pill->face_.caption = caption;
        pill->setAccessibleName(caption);
    }
    std::vector<ZVHomeHeroPart*> topPills = {microphone_};
    if (device_)
        topPills.push_back(device_);
    topPills.push_back(language_);
    std::vector<QSizeF> topSizes = {markSize};
    for (ZVHomeHeroPart* pill : topPills)
        topSizes.emplace_back(pill->face_.layOut(ZVGlassPill::kHeight), ZVGlassPill::kHeight);
    const qreal topHeight = flowSize(topSizes, contentWidth, kTopRowSpacing, kTopRowSpacing).height();
    const std::vector<QPointF> topPlaces =
        flowPlacement(topSizes, QRectF(0, 0, contentWidth, topHeight), kTopRowSpacing, kTopRowSpacing,
                      Qt::AlignLeft, Qt::AlignVCenter);
    readinessRect_ = QRectF(origin + topPlaces[0], markSize);
    dot_ = QRectF(readinessRect_.topLeft() + QPointF(0, markRowY + anchoredCentre(markRowHeight, kDot)),
                  QSizeF(kDot, kDot));
    readinessAt_ =
        readinessRect_.topLeft() +
        QPointF(kDot + kDotSpacing, markRowY + anchoredCentre(markRowHeight, readinessLine_.height));
    for (size_t i = 0; i < topPills.size(); ++i) {
        topPills[i]->setPosition(origin + topPlaces[i + 1]);
        topPills[i]->setSize(topSizes[i + 1]);
    }

    // The shortcuts' pills, each with its keys as compact caps on the picture's glass.
    std::vector<QSizeF> shortcutSizes;
    for (auto [pill, caption] :
         {std::pair{assistant_, assistantCaption_}, std::pair{translation_, translationCaption_}}) {
        pill->face_.caption = caption;
        pill->face_.layOutKeys(shortcutOf(pill), keysPlaceholder_, ZVGlassPill::kHeight, dark, env_);
        shortcutSizes.emplace_back(pill->face_.layOut(ZVGlassPill::kHeight), ZVGlassPill::kHeight);
        pill->setAccessibleName(caption);
    }
    const qreal shortcutsHeight =
        flowSize(shortcutSizes, contentWidth, kTopRowSpacing, kTopRowSpacing).height();

    // The headline's keys, lit while the pointer is over them or their editor shows.
    ZVKeycapRow::Layout caps =
        ZVKeycapRow::layOut(shortcutOf(keys_), keysPlaceholder_, false, kCapHeight, kCapSpacing, true, false);
    keys_->caps_ = std::move(caps.caps);
    const bool neutral = env_ && env_->surfaceTheme() == ZVEnv::Neutral;
    keys_->capsLook_ = ZVKeycapRow::lookOf(true, neutral, false, keys_->lit(), dark, kCapHeight, env_);
    const qreal keysWidth = caps.size.width();

    // The headline block, at the bottom of its room 22 below the top row.
    if (noteWidth_ != contentWidth) {
        noteWidth_ = contentWidth;
        const Note& laidOut = laidOutNote(note_, contentWidth);
        noteGlyphs_ = laidOut.glyphs;
        noteShown_ = note_;
        noteHeight_ = laidOut.height;
    }
    const bool oneRow =
        leadingLine_.width + kKeysGap + keysWidth + kKeysGap + trailingLine_.width <= contentWidth;
    const qreal firstRowHeight =
        std::max({leadingLine_.height, kCapHeight, oneRow ? trailingLine_.height : 0.0});
    const qreal headlineHeight =
        oneRow ? firstRowHeight : firstRowHeight + kSecondRowGap + trailingLine_.height;
    const qreal blockHeight = headlineHeight + kNotePadding + noteHeight_ + kShortcutsGap + shortcutsHeight;
    const qreal roomHeight = std::max(kHeadlineMinimumHeight, blockHeight);
    headlineRect_ = QRectF(origin + QPointF(0, topHeight + kHeadlineGap), QSizeF(contentWidth, roomHeight));
    const QPointF top = headlineRect_.topLeft() + QPointF(0, roomHeight - blockHeight);
    leadingAt_ = top + QPointF(0, (firstRowHeight - leadingLine_.height) / 2);
    const qreal keysX = leadingLine_.width + kKeysGap;
    keys_->setPosition(top + QPointF(keysX, (firstRowHeight - kCapHeight) / 2));
    keys_->setSize(QSizeF(keysWidth, kCapHeight));
    trailingAt_ =
        oneRow ? top + QPointF(keysX + keysWidth + kKeysGap, (firstRowHeight - trailingLine_.height) / 2)
               : top + QPointF(0, firstRowHeight + kSecondRowGap);
    noteAt_ = top + QPointF(0, headlineHeight + kNotePadding);
    const QPointF shortcutsAt = top + QPointF(0, headlineHeight + kNotePadding + noteHeight_ + kShortcutsGap);
    const std::vector<QPointF> shortcutPlaces =
        flowPlacement(shortcutSizes, QRectF(0, 0, contentWidth, shortcutsHeight), kTopRowSpacing,
                      kTopRowSpacing, Qt::AlignLeft, Qt::AlignTop);
    for (auto [pill, i] : {std::pair{assistant_, 0}, std::pair{translation_, 1}}) {
        pill->setPosition(shortcutsAt + shortcutPlaces[size_t(i)]);
        pill->setSize(shortcutSizes[size_t(i)]);
    }

    // As high as the content and the padding, at least the card's least.
    const qreal contentHeight = topHeight + kHeadlineGap + roomHeight;
    lastHeight = std::max(ZVHomeHeroCard::kMinimumHeight,
                          contentHeight + ZVHomeHeroCard::kTop + ZVHomeHeroCard::kBottom);
    setImplicitHeight(lastHeight);
    placeReadParts();
    const bool changed = oneRow != oneRow_ || headlineHeight != headlineHeight_;
    oneRow_ = oneRow;
    headlineHeight_ = headlineHeight;
    update();
    if (changed)
        Q_EMIT layoutChanged();
}

// Assistive technology reads the readiness line and the headline's three texts as the Text
// items they stand for, and the keys by their spoken labels; their parts are made and the labels
// worked out when it is active, as most windows are never read.
void ZVHomeHero::placeReadParts() {
    if (!readinessPart_ && !ControlAccessibility::assistiveTechnologyActive()) {
        partsWanted_.whenActive([this] { placeReadParts(); });
        return;
    }
    if (!readinessPart_) {
        readinessPart_ = new QQuickItem(this);
        readinessPart_->setObjectName(QStringLiteral("heroReadiness"));
        readinessPart_->stackBefore(microphone_);
        readinessAccessibility_.attachWhenActive(readinessPart_, QAccessible::StaticText);
        readinessAccessibility_.setName(readinessText_);
        headlinePart_ = new QQuickItem(this);
        headlinePart_->setObjectName(QStringLiteral("heroHeadline"));
        headlinePart_->stackBefore(keys_);
        for (int i = 0; i < 3; ++i) {
            textParts_[i] = new QQuickItem(headlinePart_);
            textAccessibility_[i].attachWhenActive(textParts_[i], QAccessible::StaticText);
        }
    }
    readinessPart_->setPosition(readinessRect_.topLeft());
    readinessPart_->setSize(readinessRect_.size());
    headlinePart_->setPosition(headlineRect_.topLeft());
    headlinePart_->setSize(headlineRect_.size());
    const QString texts[3] = {leading_, trailing_, note_};
    const QRectF boxes[3] = {QRectF(leadingAt_, QSizeF(leadingLine_.width, leadingLine_.height)),
                             QRectF(trailingAt_, QSizeF(trailingLine_.width, trailingLine_.height)),
                             QRectF(noteAt_, QSizeF(headlineRect_.width(), noteHeight_))};
    for (int i = 0; i < 3; ++i) {
        textAccessibility_[i].setName(texts[i]);
        textParts_[i]->setPosition(boxes[i].topLeft() - headlineRect_.topLeft());
        textParts_[i]->setSize(boxes[i].size());
    }
    const auto label = [this](const ZVHomeHeroPart* part) {
        const QString spoken = shortcutAccessibilityLabel(detail_HomeHeroItem::shortcutOf(part));
        return spoken.isEmpty() ? keysPlaceholder_ : spoken;
    };
    keys_->setAccessibleName(label(keys_));
    for (ZVHomeHeroPart* pill : {assistant_, translation_})
        pill->nameKeys(label(pill));
}

// Everything `paint` below reads: the scheme and materials, the texts as laid out (in fixed
// fonts and inks) and where each part stands in the hero.
QByteArray ZVHomeHero::pictureKey() const {
    using namespace detail_HomeHeroItem;
    const qreal dpr = pixelRatio(this);
    PictureKey key;
    key.add(dpr).add(ZVHomeHeroCard::shade(env_));
    key.add(dotColor(ready_, env_)).add(dot_.x()).add(dot_.y());
    key.add(readinessText_).add(readinessAt_.x()).add(readinessAt_.y());
    for (const ZVHomeHeroPart* pill : {microphone_, device_, language_, assistant_, translation_}) {
        if (!pill)
            continue;
        key.add(pill->x()).add(pill->y()).add(pill->width()).add(pill->height());
        pill->face_.addTo(key, pill->lit(), env_, dpr);
    }
    key.add(leading_).add(trailing_).add(noteShown_).add(noteWidth_);
    key.add(leadingAt_.x()).add(leadingAt_.y()).add(trailingAt_.x()).add(trailingAt_.y());
    key.add(noteAt_.x()).add(noteAt_.y());
    key.add(capsPicture(keys_, keys_->caps_, keys_->capsLook_, dpr).cacheKey())
        .add(keys_->x())
        .add(keys_->y());
    return key.take();
}

// The banner hides what lies below it, all but its rounded corners: it is painted first, and a
// kept picture of the hero holds only what the rest changes over it.
ZVWindowPaintedItem::OpaqueCover ZVHomeHero::opaqueCover() const {
    return ZVImage::artworkCover(ZVHomeHeroCard::kBanner, size(), detail_HomeHeroItem::pixelRatio(this),
                                 ZVHomeHeroCard::kRadius, Qt::AlignRight, ZVHomeHeroCard::shade(env_));
}

void ZVHomeHero::paint(QPainter* painter) {
    using namespace detail_HomeHeroItem;
    const qreal dpr = pixelRatio(this);
    const QTransform hero = painter->transform();
    const auto hints = QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    // Each part as an item of its own paints it, in the order items are drawn.
    // The banner, unsmoothed, as a picture item draws it.
    painter->save();
    painter->setTransform(placed(hero, QPointF(0, 0), true));
    painter->setRenderHints(hints, false);
    ZVImage::drawArtwork(painter, ZVHomeHeroCard::kBanner, size(), ZVHomeHeroCard::kRadius, Qt::AlignRight,
                         ZVHomeHeroCard::shade(env_));
    painter->restore();

    // The readiness line.
    painter->save();
    painter->setTransform(hero);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(dot_.topLeft(), disc(dotColor(ready_, env_), dpr));
    painter->restore();
    painter->setPen(Qt::white);
    for (const QGlyphRun& glyphs : readinessLine_.glyphs)
        painter->drawGlyphRun(readinessAt_, glyphs);
    painter->restore();

    const auto paintPill = [&](const ZVHomeHeroPart* pill) {
        if (!pill)
            return;
        painter->save();
        painter->setTransform(placed(hero, pill->position(), true));
        pill->face_.paint(painter, pill->size(), pill->lit(), env_, dpr);
        painter->restore();
    };
    for (const ZVHomeHeroPart* pill : {microphone_, device_, language_})
        paintPill(pill);

    // The headline's words and the line below it.
    const Looks& l = looks();
    painter->save();
    painter->setTransform(hero);
    painter->setPen(l.titleInk);
    for (const QGlyphRun& glyphs : leadingLine_.glyphs)
        painter->drawGlyphRun(leadingAt_, glyphs);
    for (const QGlyphRun& glyphs : trailingLine_.glyphs)
        painter->drawGlyphRun(trailingAt_, glyphs);
    painter->setPen(l.noteInk);
    for (const QGlyphRun& glyphs : noteGlyphs_)
        painter->drawGlyphRun(noteAt_, glyphs);
    painter->restore();

    // The headline's keys, over the room their material's shadows need.
    const qreal margin = keys_->capsLook_.margin;
    const QImage caps = capsPicture(keys_, keys_->caps_, keys_->capsLook_, dpr);
    if (!caps.isNull()) {
        painter->save();
        painter->setTransform(placed(hero, keys_->position() - QPointF(margin, margin), true));
        painter->drawImage(QPointF(0, 0), caps);
        painter->restore();
    }

    for (const ZVHomeHeroPart* pill : {assistant_, translation_})
        paintPill(pill);
}

} // namespace zv
