#include "components/HomeHeroCard.h"

#include "components/AnnouncementCardModel.h"
#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/ImageItems.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"

#include <algorithm>
#include <limits>

namespace zv {

namespace detail_HomeHeroCard {

// The room for the card's content: it tells the card when an item in it comes, goes, moves up or
// down or changes its height.
class ContentRoom : public QQuickItem {
public:
    ContentRoom(ZVHomeHeroCard* card) : QQuickItem(card), card_(card) {}

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override {
        QQuickItem::itemChange(change, data);
        if (change == ItemChildAddedChange && data.item) {
            connect(data.item, &QQuickItem::yChanged, card_, &ZVHomeHeroCard::contentMoved);
            connect(data.item, &QQuickItem::heightChanged, card_, &ZVHomeHeroCard::contentMoved);
            card_->contentMoved();
        } else if (change == ItemChildRemovedChange && data.item) {
            disconnect(data.item, nullptr, card_, nullptr);
            card_->contentMoved();
        }
    }

private:
    ZVHomeHeroCard* card_;
};

} // namespace detail_HomeHeroCard

// The picture below the content's room, as they are drawn.
ZVHomeHeroCard::ZVHomeHeroCard(QQuickItem* parent) : QQuickItem(parent) {
    picture_ = makeCompletedChild<ZVImage>(this, [](ZVImage* picture) {
        picture->setSource(kBanner);
        picture->setHorizontalAlignment(Qt::AlignRight);
        picture->setRadius(kRadius);
    });
    slot_ = new detail_HomeHeroCard::ContentRoom(this);
    setImplicitHeight(kMinimumHeight);
}

ZVHomeHeroCard::~ZVHomeHeroCard() = default;

QColor ZVHomeHeroCard::shade(const ZVEnv* env) {
    const QColor navy = paletteColors(env ? env->scheme() : ColorScheme::light).zvHeroNavy;
    return QColor::fromRgbF(navy.redF(), navy.greenF(), navy.blueF(), kShadeAlpha);
}

QQmlListProperty<QObject> ZVHomeHeroCard::content() {
    return slot_->property("data").value<QQmlListProperty<QObject>>();
}

void ZVHomeHeroCard::componentComplete() {
    QQuickItem::componentComplete();
    const auto follow = [this](ZVEnv* env) { picture_->setShade(shade(env)); };
    // The card stays where the page made it and sets nothing of its own.
    ZVEnv* env = nearestEnvironment(this);
    if (env)
        connect(env, &ZVEnv::colorSchemeChanged, this, [follow, env] { follow(env); });
    follow(env);
    place();
    contentMoved();
}

void ZVHomeHeroCard::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        place();
}

void ZVHomeHeroCard::place() {
    if (!picture_)
        return;
    picture_->setSize(size());
    slot_->setPosition(QPointF(kLeading, kTop));
    slot_->setSize(QSizeF(width() - kLeading - kTrailing, height() - kTop - kBottom));
}

qreal ZVHomeHeroCard::contentHeight() const {
    const QList<QQuickItem*> items = slot_ ? slot_->childItems() : QList<QQuickItem*>();
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = -std::numeric_limits<qreal>::max();
    for (const QQuickItem* item : items) {
        top = std::min(top, item->y());
        bottom = std::max(bottom, item->y() + item->height());
    }
    return std::max<qreal>(bottom - top, 0);
}

void ZVHomeHeroCard::contentMoved() {
    if (!isComponentComplete())
        return;
    setImplicitHeight(std::max(kMinimumHeight, contentHeight() + kTop + kBottom));
}

} // namespace zv
