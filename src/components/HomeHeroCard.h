#pragma once
// ZVHomeHeroCard: the frame of the start page's readiness hero — the banner picture with a navy
// shade at its leading side, rounded by 22, and the content put in it inside generous padding (32
// at the leading side, 28 at the trailing one, 22 above and 24 below). At least 238 high, or as
// high as its content and the padding. The background takes no clicks and assistive technology
// passes it by. Made of two items of its own, as the card opens with every main window.

#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;
class ZVImage;

class ZVHomeHeroCard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The items put in the card, laid out by themselves inside its padding.
    Q_PROPERTY(QQmlListProperty<QObject> content READ content CONSTANT)
    Q_CLASSINFO("DefaultProperty", "content")

public:
    static constexpr qreal kMinimumHeight = 238;
    static constexpr qreal kLeading = 32;
    static constexpr qreal kTrailing = 28;
    static constexpr qreal kTop = 22;
    static constexpr qreal kBottom = 24;
    static constexpr qreal kRadius = 22;
    static constexpr qreal kShadeAlpha = 0.22;

    explicit ZVHomeHeroCard(QQuickItem* parent = nullptr);
    ~ZVHomeHeroCard() override;

    // The banner's shade over its leading side: the palette's navy in either scheme.
    static QColor shade(const ZVEnv* env);
    static inline const QString kBanner = QStringLiteral(":/zv/artwork/HomeHeroBanner.svg");

    QQmlListProperty<QObject> content();
    ZVImage* picture() const { return picture_; }
    QQuickItem* contentItem() const { return slot_; }

    // The height of what lies in the content's room, as its bounding rectangle: from the highest
    // top to the lowest bottom of its items.
    qreal contentHeight() const;
    // Sizes the card's implicit height to its content.
    void contentMoved();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void place();

    ZVImage* picture_ = nullptr;
    QQuickItem* slot_ = nullptr;
};

} // namespace zv
