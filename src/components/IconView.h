#pragma once
// ZVIconView: one interface icon, drawn from its single-colour picture in `color`, fitted into a
// square of `size` and centred. An unknown icon name draws nothing.

#include "models/ZVIcon.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The picture of `icon` at `pixelSize` × `pixelSize` device pixels in `color`; fitted, centred
// and cached (from any thread). Null for an icon without a picture.
QImage renderIcon(ZVIcon icon, int pixelSize, const QColor& color);
// The picture of any single-colour SVG resource, the same way (brand symbol, artwork).
QImage renderTemplate(const QString& resource, int pixelSize, const QColor& color);

class ZVIconView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The icon's name, "zv-check"; see ZVIcon.
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    // An SVG resource drawn as a template instead of an icon (the brand symbol).
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY iconChanged)

public:
    explicit ZVIconView(QQuickItem* parent = nullptr);

    QString icon() const { return icon_; }
    void setIcon(const QString& icon);
    QString source() const { return source_; }
    void setSource(const QString& source);
    qreal size() const { return size_; }
    void setSize(qreal size);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool valid() const { return parsed_.has_value() || !source_.isEmpty(); }

Q_SIGNALS:
    void iconChanged();
    void sourceChanged();
    void sizeChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QString icon_;
    QString source_;
    std::optional<ZVIcon> parsed_;
    qreal size_ = 16;
    QColor color_ = Qt::black;
    qint64 shownImage_ = 0; // the cache key of the picture the node shows
};

} // namespace zv
