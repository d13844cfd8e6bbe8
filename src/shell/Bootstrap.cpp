#include "shell/Bootstrap.h"

namespace zv {

void Bootstrap::add(const QString& name, std::function<void()> step) {
    steps_.emplace_back(name, std::move(step));
}

bool Bootstrap::run() {
    if (ran_)
        return false;
    ran_ = true;
    // A step may add nothing further: the list is taken as it stands.
    auto steps = std::move(steps_);
    steps_.clear();
    for (auto& [name, step] : steps) {
        if (step)
            step();
        stepsRun_ << name;
    }
    return true;
}

} // namespace zv
