#include "views/onboarding/MicTestLevelBars.h"

#include "base/ReferenceDate.h"
#include "components/LevelBars.h"
#include "foundation/Scheduler.h"
#include "views/onboarding/MicTestStepModel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace zv {

MicTestLevelBars::MicTestLevelBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MicTestLevelBars::setSource(LevelSource* source) {
    if (source_ == source)
        return;
    source_ = source;
    Q_EMIT sourceChanged();
    update();
}

void MicTestLevelBars::setCount(int count) {
    if (count_ == count)
        return;
    count_ = count;
    Q_EMIT countChanged();
    update();
}

void MicTestLevelBars::setTop(const QColor& colour) {
    if (top_ == colour)
        return;
    top_ = colour;
    Q_EMIT coloursChanged();
    update();
}

void MicTestLevelBars::setBottom(const QColor& colour) {
    if (bottom_ == colour)
        return;
    bottom_ = colour;
    Q_EMIT coloursChanged();
    update();
}

void MicTestLevelBars::paint(QPainter* painter) {
    using namespace MicTestBarRules;
    ++frames_;
    const double w = width();
    const double h = height();
    if (count_ > 0 && w > 0 && h > 0) {
        const auto sinceReference = Scheduler::current().clock().wall().time_since_epoch() -
                                    std::chrono::seconds(kReferenceDateUnixSeconds);
        const double seconds = std::chrono::duration<double>(sinceReference).count();
        const double level = source_ ? source_->level() : 0.0;
        const double gap = spacing(w, count_);
        // The row is centred in the available width.
        const double rowWidth = kBarWidth * count_ + gap * (count_ - 1);
        double x = (w - rowWidth) / 2;
        QLinearGradient fill(0, 0, 0, h);
        fill.setColorAt(0, top_);
        fill.setColorAt(1, bottom_);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        for (int i = 0; i < count_; ++i) {
            const double barH = barHeight(i, count_, level, h, seconds);
            painter->drawRoundedRect(QRectF(x, (h - barH) / 2, kBarWidth, barH), kBarWidth / 2,
                                     kBarWidth / 2);
            x += kBarWidth + gap;
        }
    }
}

void MicTestLevelBars::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange) {
        disconnect(frameRequests_);
        // Every frame the window shows asks for the next one: the bars follow the meter frame by
        // frame. The swap is reported on the render thread; the request runs on ours.
        if (data.window)
            frameRequests_ = connect(
                data.window, &QQuickWindow::frameSwapped, this,
                [this] {
                    if (isVisible())
                        update();
                },
                Qt::QueuedConnection);
    }
    QQuickPaintedItem::itemChange(change, data);
}

} // namespace zv
