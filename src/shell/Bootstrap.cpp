#include "shell/Bootstrap.h"

namespace zv {

bool Bootstrap::run() {
    if (ran_)
        return false;
    ran_ = true;
    // A step may add nothing further: connections made while the signal runs are not called, and
    // `add` refuses them besides.
    Q_EMIT running();
    QObject::disconnect(this, &Bootstrap::running, nullptr, nullptr);
    return true;
}

} // namespace zv
