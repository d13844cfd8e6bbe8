#pragma once
// The one-time wiring of the stores after they were built: an ordered list of steps that runs
// exactly once, on the main thread. Each step has a name, so the order can be seen and checked.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zv {

class Bootstrap {
public:
    // Appends a step; steps run in the order they were added.
    void add(const QString& name, std::function<void()> step);
    // Runs every step once. False, and nothing run, when it ran already.
    bool run();
    bool hasRun() const { return ran_; }
    // The names of the steps that ran, in order.
    const QStringList& stepsRun() const { return stepsRun_; }

private:
    std::vector<std::pair<QString, std::function<void()>>> steps_;
    QStringList stepsRun_;
    bool ran_ = false;
};

} // namespace zv
