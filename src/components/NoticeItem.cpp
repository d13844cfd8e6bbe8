#include "components/NoticeItem.h"

#include "components/ButtonStyle.h"
#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/IconButtonItem.h"
#include "components/IconView.h"
#include "components/MarkdownLabelItem.h"
#include "components/MaterialItem.h"
#include "components/Materials.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/TextStyle.h"
#include "components/WindowPaintedItem.h"

#include <QCoreApplication>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>

namespace zv {

namespace detail_NoticeItem {

constexpr qreal dismissSize = 26;
constexpr qreal iconSize = 16;
constexpr qreal messageX = 42;
// One line of the plain message with its padding: the height before a notice lays out.
constexpr qreal unlaidHeight = 24 + 14 * 1.193;

ZVTextStyle messageStyle() {
    return ZVTextStyle::body().withSize(14);
}

ZVIcon toneIcon(int tone) {
    switch (tone) {
    case ZVNotice::Warning:
        return ZVIcon::warn;
    case ZVNotice::Success:
        return ZVIcon::check;
    default:
        return ZVIcon::info;
    }
}

const QString components = QStringLiteral("ZelvanVoice.Components");

// The message's room in a notice `width` wide: what is left beside the icon and the buttons at the
// trailing end (`buttonsWidth`, 0 without buttons).
qreal messageWidth(qreal width, bool dismissible, qreal buttonsWidth) {
    const qreal trailingInset = dismissible ? 8 : 14;
    return std::max<qreal>(0,
                           width - 14 - 16 - 12 - trailingInset - (buttonsWidth > 0 ? buttonsWidth + 12 : 0));
}

// The notice's card and its tone icon, painted as one picture: the control material's finished
// surface with its shadows around the notice, and the icon over it. Both are drawn as the
// scene graph draws an image it is given (scaled smoothly, edges not antialiased), so the
// pixels are those of a surface item and an icon item in their places; a link message is
// drawn over them as its own painting would draw it. Drawn again over the same page, the
// picture is put back.
class Face : public ZVWindowPaintedItem {
public:
    explicit Face(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
        setObjectName(QStringLiteral("noticeFace"));
        setWholePixelPlacement(false);
    }

    // The surface's look in `context`; gives the room its shadows take around the card.
    qreal look(const MaterialContext& context) {
        const auto same = [](const MaterialContext& a, const MaterialContext& b) {
            return a.theme == b.theme && a.layer == b.layer && a.scheme == b.scheme &&
                   a.reduceTransparency == b.reduceTransparency && a.backdropBlur == b.backdropBlur;
        };
        if (planned_ && same(context, context_))
            return margin_;
        planned_ = true;
        context_ = context;
        plan_ = materialPlan(MaterialStyle::control, std::nullopt, context);
        margin_ = shadowExtent(plan_.shadows);
        rendered_ = false;
        update();
        return margin_;
    }

    // The card's size, and the icon, its colour and its place in the card.
    void show(const QSizeF& card, ZVIcon icon, const QColor& color, const QPointF& iconAt) {
        if (card == card_ && icon == icon_ && color == color_ && iconAt == iconAt_)
            return;
        card_ = card;
        icon_ = icon;
        color_ = color;
        iconAt_ = iconAt;
        rendered_ = false;
        update();
    }

    // The link message drawn over the card, its top left at `at` in the picture (none: null).
    void showMessage(const ZVMarkdownLabel* message, const QPointF& at) {
        const QString key = message ? message->piecesKey() : QString();
        if (message == message_ && key == messageKey_ && at == messageAt_)
            return;
        message_ = message;
        messageKey_ = key;
        messageAt_ = at;
        update();
    }

    // What the painting depends on: the surface's look and size, the icon and where it is, and
    // the message's layout and place.
    QByteArray pictureKey() const override {
        return PictureKey()
            .add(int(context_.theme))
            .add(int(context_.layer))
            .add(context_.scheme == ColorScheme::dark)
            .add(context_.reduceTransparency)
            .add(context_.backdropBlur)
            .add(card_.width())
            .add(card_.height())
            .add(window() ? window()->effectiveDevicePixelRatio() : 1.0)
            .add(icon_ ? int(*icon_) : -1)
            .add(color_)
            .add(iconAt_.x())
            .add(iconAt_.y())
            .add(messageKey_)
            .add(messageAt_.x())
            .add(messageAt_.y())
            .take();
    }

    void paint(QPainter* painter) override {
        render();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (!surface_.isNull())
            painter->drawImage(QRectF(0, 0, surface_.width() / dpr_, surface_.height() / dpr_), surface_,
                               QRectF(0, 0, surface_.width(), surface_.height()));
        if (!glyph_.isNull())
            painter->drawImage(QRectF(iconAt_.x() + margin_, iconAt_.y() + margin_, glyph_.width() / dpr_,
                                      glyph_.height() / dpr_),
                               glyph_, QRectF(0, 0, glyph_.width(), glyph_.height()));
        if (message_)
            message_->paintAt(painter, messageAt_);
    }

private:
    // The surface and the icon at the window's pixel ratio, rendered once per look and shared.
    void render() {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        if (rendered_ && dpr == dpr_)
            return;
        rendered_ = true;
        dpr_ = dpr;
        surface_ =
            card_.width() > 0 && card_.height() > 0 ? materialSurface(plan_, card_, 12, dpr) : QImage();
        glyph_ = icon_ ? renderIcon(*icon_, int(std::lround(iconSize * dpr)), color_) : QImage();
    }

    bool planned_ = false;
    MaterialContext context_;
    MaterialPlan plan_;
    QSizeF card_;
    std::optional<ZVIcon> icon_;
    QColor color_;
    QPointF iconAt_;
    qreal margin_ = 0;
    bool rendered_ = false;
    qreal dpr_ = 1;
    QImage surface_;
    QImage glyph_;
    QPointer<const ZVMarkdownLabel> message_;
    QString messageKey_;
    QPointF messageAt_;
};

// The heights notices last laid out to, by their message and width.
KeptSizes& keptSizes() {
    static auto* const kept = new KeptSizes;
    return *kept;
}

} // namespace detail_NoticeItem

ZVNotice::ZVNotice(QQuickItem* parent) : QQuickItem(parent) {
    setImplicitSize(kMaxWidth, detail_NoticeItem::unlaidHeight);
}

ZVNotice::~ZVNotice() = default;

void ZVNotice::setTone(int tone) {
    if (tone_ == tone)
        return;
    tone_ = tone;
    Q_EMIT toneChanged();
    relayout();
}

void ZVNotice::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    if (plainText_)
        plainText_->setProperty("text", text_);
    Q_EMIT textChanged();
    takeKeptHeight();
}

void ZVNotice::setMarkdown(const QString& markdown) {
    if (markdown_ == markdown)
        return;
    markdown_ = markdown;
    if (linkText_)
        linkText_->setProperty("markdown", markdown_);
    Q_EMIT markdownChanged();
    takeKeptHeight();
    makeParts();
    relayout();
}

void ZVNotice::setActionLabel(const QString& label) {
    if (actionLabel_ == label)
        return;
    const bool showed = showsAction();
    actionLabel_ = label;
    if (actionButton_)
        actionButton_->setProperty("text", actionLabel_);
    Q_EMIT actionLabelChanged();
    if (showed != showsAction())
        Q_EMIT showsActionChanged();
    makeParts();
    relayout();
}

void ZVNotice::setActionBusy(bool busy) {
    if (actionBusy_ == busy)
        return;
    actionBusy_ = busy;
    if (actionButton_) {
        actionButton_->setProperty("busy", actionBusy_);
        actionButton_->setEnabled(!actionBusy_);
    }
    Q_EMIT actionBusyChanged();
}

void ZVNotice::setHasAction(bool on) {
    if (hasAction_ == on)
        return;
    const bool showed = showsAction();
    hasAction_ = on;
    Q_EMIT hasActionChanged();
    if (showed != showsAction())
        Q_EMIT showsActionChanged();
    makeParts();
    relayout();
}

void ZVNotice::setDismissible(bool on) {
    if (dismissible_ == on)
        return;
    dismissible_ = on;
    Q_EMIT dismissibleChanged();
    makeParts();
    relayout();
}

void ZVNotice::componentComplete() {
    QQuickItem::componentComplete();
    followParentWidth();
    makeParts();
    relayout();
    // One that does not show yet lays out once it does, as high as before until then.
    if (!face_)
        setImplicitHeight(detail_NoticeItem::unlaidHeight);
}

// The parts a notice shows are made the first time it shows them, and kept.
void ZVNotice::makeParts() {
    using namespace detail_NoticeItem;
    // A hidden notice (hidden itself or under a hidden item) makes its parts once it shows, and
    // one outside a window once it is in one: a window that closes lets go of its items, which
    // then show outside it, with nothing to lay out for.
    if (!isComponentComplete() || !isVisible() || !window())
        return;
    // Its look follows the environment from then on; a notice stays where it is made.
    if (!env_) {
        env_ = nearestEnvironment(this);
        if (env_)
            connect(env_, &ZVEnv::changed, this, &ZVNotice::restyle);
    }
    const bool dark = env_ && env_->dark();
    if (!face_)
        face_ = new Face(this);
    // The message's room is known before its text is laid out: the width the notice will take,
    // beside the dismiss button it will show (an action button's width is known once it is made).
    const qreal room =
        messageWidth(width() > 0 ? width() : implicitWidth(), dismissible_, dismissible_ ? dismissSize : 0);
    if (!linkMessage() && !plainText_) {
        plainText_ = makeStyledText(this, messageStyle(), dark,
                                    {{QStringLiteral("text"), text_},
                                     {QStringLiteral("wrapMode"), 4 /* Text.Wrap */},
                                     {QStringLiteral("width"), room}});
        if (plainText_)
            connect(plainText_, &QQuickItem::heightChanged, this, &ZVNotice::relayout);
    }
    // A link message is a label of its own: it lays its text out once per width, and the face
    // draws it with the card (one picture fewer to put back).
    if (linkMessage() && !linkText_) {
        auto* label = makeCompletedChild<ZVMarkdownLabel>(this, [&](ZVMarkdownLabel* label) {
            label->leavePaintingToOwner();
            label->setTextStyle(messageStyle());
            label->setLineHeight(messageStyle().fixedLineHeight());
            label->setLinkWeight(ZVTextStyle::Medium);
            label->setMarkdown(markdown_);
            label->setWidth(room);
        });
        connect(label, &ZVMarkdownLabel::action, this, &ZVNotice::link);
        // Laid out anew (a new height, text or colour), it is placed and drawn anew.
        connect(label, &ZVMarkdownLabel::layoutChanged, this, &ZVNotice::relayout);
        linkText_ = label;
    }
    if (showsAction() && !actionButton_) {
        actionButton_ = makeQmlChild(this, components, QStringLiteral("ZVButton"),
                                     {{QStringLiteral("objectName"), QStringLiteral("noticeAction")},
                                      {QStringLiteral("variant"), int(ZVButtonStyle::Neutral)},
                                      {QStringLiteral("size"), int(ZVButtonStyle::Sm)},
                                      {QStringLiteral("text"), actionLabel_},
                                      {QStringLiteral("busy"), actionBusy_},
                                      {QStringLiteral("enabled"), !actionBusy_}});
        if (actionButton_) {
            connect(actionButton_, SIGNAL(clicked()), this, SIGNAL(actionClicked()));
            connect(actionButton_, &QQuickItem::widthChanged, this, &ZVNotice::relayout);
            connect(actionButton_, &QQuickItem::heightChanged, this, &ZVNotice::relayout);
        }
    }
    if (dismissible_ && !dismissButton_) {
        auto* button = makeCompletedChild<ZVGlyphButton>(this, [this](ZVGlyphButton* button) {
            button->shareEnvironment(env_);
            button->setObjectName(QStringLiteral("noticeDismiss"));
            button->setIconName(QStringLiteral("zv-x"));
            button->setSize(dismissSize);
        });
        button->setTooltip(QCoreApplication::translate("ZVNotice", "Hinweis ausblenden"));
        connect(button, &ZVGlyphButton::activated, this, &ZVNotice::dismissClicked);
        dismissButton_ = button;
    }
}

void ZVNotice::restyle() {
    const bool dark = env_ && env_->dark();
    recolorStyledText(plainText_, detail_NoticeItem::messageStyle(), dark);
    relayout();
}

MaterialPlan ZVNotice::surfacePlan() const {
    return materialPlan(MaterialStyle::control, std::nullopt, materialContext(env_));
}

QColor ZVNotice::iconColor() const {
    return paletteColors(env_ && env_->dark() ? ColorScheme::dark : ColorScheme::light).zvTextSecondary;
}

// Without a width of its own the notice takes its parent's, up to 840.
void ZVNotice::followParentWidth() {
    QQuickItem* parent = parentItem();
    if (widthSource_ != parent) {
        if (widthSource_)
            disconnect(widthSource_, &QQuickItem::widthChanged, this, &ZVNotice::followParentWidth);
        widthSource_ = parent;
        if (parent)
            connect(parent, &QQuickItem::widthChanged, this, &ZVNotice::followParentWidth);
    }
    setImplicitWidth(parent ? std::min(kMaxWidth, parent->width()) : kMaxWidth);
}

void ZVNotice::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged && isComponentComplete())
        followParentWidth();
    const bool shown = change == ItemVisibleHasChanged && value.boolValue;
    if (shown || (change == ItemSceneChange && value.window))
        makeParts();
    // The card is as large as its surface's whole pixels in the window it shows in.
    if (shown || change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        relayout();
}

void ZVNotice::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        takeKeptHeight();
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

// Before it completes, a notice is as high as the last one with its message at its width was.
void ZVNotice::takeKeptHeight() {
    if (isComponentComplete())
        return;
    if (const auto kept = detail_NoticeItem::keptSizes().find(linkMessage() ? markdown_ : text_, width()))
        setImplicitHeight(kept->height());
}

void ZVNotice::relayout() {
    if (!isComponentComplete() || !face_)
        return;
    settling_.run([this] { layOutOnce(); });
}

void ZVNotice::layOutOnce() {
    using namespace detail_NoticeItem;
    const bool action = showsAction() && actionButton_;
    const bool dismiss = dismissible_ && dismissButton_;
    const qreal trailingInset = dismissible_ ? 8 : 14;
    // The buttons at the trailing end, 12 apart, and the room they take.
    const qreal buttonsWidth =
        (action ? actionButton_->width() : 0) + (dismiss ? dismissSize : 0) + (action && dismiss ? 12 : 0);
    const qreal buttonsHeight = std::max(action ? actionButton_->height() : 0, dismiss ? dismissSize : 0);
    QQuickItem* message = linkMessage() ? linkText_.data() : plainText_.data();
    if (plainText_)
        plainText_->setVisible(!linkMessage());
    if (linkText_)
        linkText_->setVisible(linkMessage());
    if (message)
        message->setWidth(messageWidth(width(), dismissible_, buttonsWidth));
    // The icon's frame is one first line of the message high.
    const qreal iconFrameHeight = linkMessage() ? 21 : 14 * 1.193;
    const qreal messageHeight = std::max(iconFrameHeight, message ? message->height() : 0);
    setImplicitHeight(std::max(messageHeight, buttonsHeight) + 24);
    keptSizes().keep(linkMessage() ? markdown_ : text_, width(), QSizeF(width(), implicitHeight()));

    const qreal h = height();
    // Icon and message, aligned at their tops, centred in the notice as a block.
    const qreal messageY = (h - messageHeight) / 2;
    // The card with its shadows around it, as large as its surface's whole device pixels.
    const qreal margin = face_->look(materialContext(env_));
    const QRectF card =
        QRectF(0, 0, width() + 2 * margin, h + 2 * margin).adjusted(margin, margin, -margin, -margin);
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    face_->setPosition(QPointF(-margin, -margin));
    face_->setSize(QSizeF(int((card.width() + 2 * margin) * dpr + 0.999) / dpr,
                          int((card.height() + 2 * margin) * dpr + 0.999) / dpr));
    face_->show(card.size(), toneIcon(tone_), iconColor(),
                QPointF(14, messageY + anchoredCentre(iconFrameHeight, iconSize)));
    if (message)
        message->setPosition(QPointF(messageX, messageY));
    face_->showMessage(linkMessage() ? static_cast<const ZVMarkdownLabel*>(linkText_.data()) : nullptr,
                       QPointF(messageX + margin, messageY + margin));
    if (actionButton_) {
        actionButton_->setVisible(showsAction());
        const qreal right = dismiss ? width() - trailingInset - dismissSize - 12 : width() - trailingInset;
        actionButton_->setPosition(
            QPointF(right - actionButton_->width(), anchoredCentre(h, actionButton_->height())));
    }
    if (dismissButton_) {
        dismissButton_->setVisible(dismissible_);
        dismissButton_->setPosition(
            QPointF(width() - trailingInset - dismissSize, anchoredCentre(h, dismissSize)));
    }
}

} // namespace zv
