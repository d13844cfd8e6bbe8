#pragma once
// The brand anchor's two hidden gestures and the actions they reach. Five taps, each less than
// 0.6 s after the previous one, call the skip; a press held 2 s without moving more than 10
// points calls the dictation unlock and pulses the mark. The actions are whatever the nearest
// enclosing item installed under `OnboardingSecrets.actions` at that moment; none does nothing.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace zv {

// What the flow offers to the pages' brand anchor.
class OnboardingSecretActions {
public:
    virtual ~OnboardingSecretActions() = default;
    virtual void secretSkip() = 0;
    virtual void secretDictationUnlock() = 0;
};

// Counts taps into sequences on an injected clock.
class OnboardingTapSequencer {
public:
    static constexpr int kNeeded = 5;
    static constexpr Duration kWindow = std::chrono::milliseconds(600);

    explicit OnboardingTapSequencer(const Clock& clock) : clock_(clock) {}
    // True when this tap completed a sequence (the count is then back at 0).
    bool tap();
    int tapCount() const { return tapCount_; }

private:
    const Clock& clock_;
    int tapCount_ = 0;
    std::optional<Duration> lastTap_;
};

// Set on an item, the actions hold for every anchor inside it.
class OnboardingSecrets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OnboardingSecrets is an attached type")
    QML_ATTACHED(zv::OnboardingSecrets)
    // An object that implements the onboarding's hidden actions (the flow), or null.
    Q_PROPERTY(QObject* actions READ actions WRITE setActions NOTIFY actionsChanged)

public:
    explicit OnboardingSecrets(QObject* target) : QObject(target) {}
    static OnboardingSecrets* qmlAttachedProperties(QObject* target) { return new OnboardingSecrets(target); }

    QObject* actions() const { return actions_; }
    void setActions(QObject* actions);
    // The actions in effect at `item`: the nearest enclosing setting, or none.
    static OnboardingSecretActions* find(const QQuickItem* item);

Q_SIGNALS:
    void actionsChanged();

private:
    QPointer<QObject> actions_;
};

class OnboardingBrandAnchorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The anchor's item, where the lookup of the actions starts.
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool pulse READ pulse NOTIFY pulseChanged)
    Q_PROPERTY(int tapCount READ tapCount NOTIFY tapCountChanged)

public:
    static constexpr Duration kLongPress = std::chrono::milliseconds(2000);
    static constexpr double kMaxMovement = 10;
    static constexpr Duration kPulseUp = std::chrono::milliseconds(160);

    explicit OnboardingBrandAnchorModel(QObject* parent = nullptr);
    ~OnboardingBrandAnchorModel() override;

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);
    bool pulse() const { return pulse_; }
    int tapCount() const { return sequencer_.tapCount(); }

    Q_INVOKABLE void tap();
    // The pointer went down at (x, y), moved to (x, y), or was released.
    Q_INVOKABLE void pressStarted(double x, double y);
    Q_INVOKABLE void pressMoved(double x, double y);
    Q_INVOKABLE void pressEnded();

Q_SIGNALS:
    void itemChanged();
    void pulseChanged();
    void tapCountChanged();

private:
    void longPressCompleted();
    void setPulse(bool on);

    QPointer<QQuickItem> item_;
    OnboardingTapSequencer sequencer_;
    bool pulse_ = false;
    double pressX_ = 0;
    double pressY_ = 0;
    Cancellable longPress_;
};

} // namespace zv
