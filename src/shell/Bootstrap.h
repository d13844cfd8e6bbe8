#pragma once
// The one-time wiring of the stores after they were built: an ordered list of steps that runs
// exactly once, on the main thread. Each step has a name, so the order can be seen and checked.

#include <QObject>
#include <QString>
#include <QStringList>

namespace zv {

class Bootstrap : public QObject {
    Q_OBJECT
public:
    // Appends a step; steps run in the order they were added, each on `running`. A step added
    // while the steps run (or after) never runs.
    template <typename Step> void add(const QString& name, Step step) {
        if (ran_)
            return;
        QObject::connect(this, &Bootstrap::running, this, [this, name, step = std::move(step)]() mutable {
            step();
            stepsRun_ << name;
        });
    }
    // Runs every step once. False, and nothing run, when it ran already.
    bool run();
    bool hasRun() const { return ran_; }
    // The names of the steps that ran, in order.
    const QStringList& stepsRun() const { return stepsRun_; }

Q_SIGNALS:
    // The steps' turn: each step added before is connected to it, in order.
    void running();

private:
    QStringList stepsRun_;
    bool ran_ = false;
};

} // namespace zv
