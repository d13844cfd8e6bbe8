#include "shell/DelegateUpdateTermination.h"

#include "shell/AppDelegate.h"

#include <QCoreApplication>

namespace zv {

void DelegateUpdateTermination::setDelegate(AppDelegate* delegate) {
    delegate_ = delegate;
}

bool DelegateUpdateTermination::requestTermination() {
    if (delegate_ && !delegate_->shouldTerminate())
        return false;
    QCoreApplication::quit();
    return true;
}

} // namespace zv
