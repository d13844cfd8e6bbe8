#pragma once
// The microphone page's live level: a row of 3 pt capsules whose heights follow the level of a
// meter on every frame the window draws, with a travelling wobble that keeps them moving at a
// steady level. Heights come from MicTestBarRules; one locked read of the meter per frame.

#include "components/LevelBars.h"
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class MicTestLevelBars : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::LevelSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QColor fillTop READ top WRITE setTop NOTIFY coloursChanged)
    Q_PROPERTY(QColor fillBottom READ bottom WRITE setBottom NOTIFY coloursChanged)

public:
    explicit MicTestLevelBars(QQuickItem* parent = nullptr);

    LevelSource* source() const { return source_; }
    void setSource(LevelSource* source);
    int count() const { return count_; }
    void setCount(int count);
    QColor top() const { return top_; }
    void setTop(const QColor& colour);
    QColor bottom() const { return bottom_; }
    void setBottom(const QColor& colour);

    // Frames painted since creation.
    quint64 frames() const { return frames_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void countChanged();
    void coloursChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    QMetaObject::Connection frameRequests_;
    LevelSource* source_ = nullptr;
    int count_ = 23;
    QColor top_{0xE8, 0x5D, 0x2A};
    QColor bottom_{0xF2, 0x8A, 0x4B};
    quint64 frames_ = 0;
};

} // namespace zv
