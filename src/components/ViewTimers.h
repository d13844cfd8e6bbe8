#pragma once
// The delays of the shared controls, on the scheduler's clock: the hover tooltip that shows
// after the pointer rested 0.175 s, and the confirmation icon of an icon button that stays
// 1.4 s after the last click.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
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

} // namespace zv
