#pragma once
// The delays of the shared controls, on the scheduler's clock: the hover tooltip that shows
// after the pointer rested 0.175 s (and not again after a press until the pointer comes back), the
// confirmation icon of an icon button that stays 1.4 s after the last click, and the clock of a looping
// scene.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace zv {

class ZVHoverTip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    // While paused (hover pause of the surrounding view) no tooltip shows.
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool showTip READ showTip NOTIFY showTipChanged)

public:
    static constexpr Duration kDelay = std::chrono::milliseconds(175);

    explicit ZVHoverTip(QObject* parent = nullptr) : QObject(parent) {}
    ~ZVHoverTip() override { pending_.cancel(); }

    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    bool showTip() const { return showTip_; }
    // A press on the view: the tooltip goes and stays away until the pointer has left the view
    // and comes back.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void hoveredChanged();
    void pausedChanged();
    void showTipChanged();

private:
    void restart();
    void setShowTip(bool show);

    bool hovered_ = false;
    bool paused_ = false;
    bool showTip_ = false;
    bool dismissed_ = false;
    Cancellable pending_;
};

class ZVConfirmFlash : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whether clicks confirm at all (the button has a confirmation icon).
    Q_PROPERTY(bool armed READ armed WRITE setArmed NOTIFY armedChanged)
    Q_PROPERTY(bool confirmed READ confirmed NOTIFY confirmedChanged)
    Q_PROPERTY(int token READ token NOTIFY confirmedChanged)

public:
    static constexpr Duration kDuration = std::chrono::milliseconds(1400);

    explicit ZVConfirmFlash(QObject* parent = nullptr) : QObject(parent) {}

    bool armed() const { return armed_; }
    void setArmed(bool armed);
    bool confirmed() const { return confirmed_; }
    int token() const { return token_; }

    // After the click's action: shows the confirmation until 1.4 s after the last click.
    Q_INVOKABLE void trigger();

Q_SIGNALS:
    void armedChanged();
    void confirmedChanged();

private:
    bool armed_ = false;
    bool confirmed_ = false;
    int token_ = 0;
};

// The time within a looping scene (0 ≤ phase < period, in milliseconds), advanced at most 30 times
// a second while `running` and while the item is shown in a window that is on screen: a hidden,
// minimised or closed window, or a scene taken out of its window, asks for no frame at all.
class ZVLoopClock : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(qreal phase READ phase NOTIFY phaseChanged)
    // Whether the clock advances now.
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    static constexpr Duration kFrameInterval = std::chrono::microseconds(33'333);

    explicit ZVLoopClock(QQuickItem* parent = nullptr);
    ~ZVLoopClock() override { ticks_.cancel(); }

    bool running() const { return running_; }
    void setRunning(bool running);
    int period() const { return period_; }
    void setPeriod(int period);
    qreal phase() const { return phase_; }
    bool ticking() const { return ticking_; }

Q_SIGNALS:
    void runningChanged();
    void periodChanged();
    void phaseChanged();
    void tickingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    bool onScreen() const;
    void reconsider();
    void tick();

    bool running_ = true;
    bool ticking_ = false;
    int period_ = 1000;
    qreal phase_ = 0;
    // Where the loop began, so that a pause resumes where it stood.
    Duration origin_{};
    Cancellable ticks_;
    QMetaObject::Connection windowShown_;
};

} // namespace zv
