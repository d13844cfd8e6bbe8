#pragma once
// The dictation's phase as dictation devices follow it: their lights show it and their press
// state is forgotten when a dictation ends. The dictation session assigns it; every assignment
// is announced, a repeat of the current value included. Main thread.

#include <QObject>

namespace zv {

class DictationPhaseFeed final : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, connecting, recording, finalizing, refining, assisting, cancelling, rescuing };
    Q_ENUM(Phase)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)

    Phase phase() const { return phase_; }
    void setPhase(Phase phase) {
        phase_ = phase;
        Q_EMIT phaseChanged();
    }

Q_SIGNALS:
    void phaseChanged();

private:
    Phase phase_ = Phase::idle;
};

} // namespace zv
