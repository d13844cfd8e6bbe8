#pragma once
// The state behind a gated continue button: while the page's goal is open a press shakes the
// button once more and shows the hint until 3 s (continuous clock) after the latest press; once
// the goal is reached a press continues.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace zv {

class OnboardingGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool unlocked READ unlocked WRITE setUnlocked NOTIFY unlockedChanged)
    // Presses while locked; the shake runs from attempts − 1 to attempts.
    Q_PROPERTY(int attempts READ attempts NOTIFY attemptsChanged)
    Q_PROPERTY(bool showHint READ showHint NOTIFY showHintChanged)
    // The hint is drawn (and read out): shown and still locked.
    Q_PROPERTY(bool hintVisible READ hintVisible NOTIFY hintVisibleChanged)

public:
    static constexpr Duration kHintDuration = std::chrono::seconds(3);

    explicit OnboardingGate(QObject* parent = nullptr) : QObject(parent) {}
    ~OnboardingGate() override { hintDismiss_.cancel(); }

    bool unlocked() const { return unlocked_; }
    void setUnlocked(bool unlocked);
    int attempts() const { return attempts_; }
    bool showHint() const { return showHint_; }
    bool hintVisible() const { return showHint_ && !unlocked_; }

    // The button's action: continues when unlocked, else shakes and shows the hint.
    Q_INVOKABLE void press();

Q_SIGNALS:
    void unlockedChanged();
    void attemptsChanged();
    void showHintChanged();
    void hintVisibleChanged();
    void continued();

private:
    void setShowHint(bool show);

    bool unlocked_ = false;
    int attempts_ = 0;
    bool showHint_ = false;
    Cancellable hintDismiss_;
};

} // namespace zv
