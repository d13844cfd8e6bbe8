#include "views/PanelDesktop.h"

#include "platform/workspace/Workspace.h"

#include <QWindow>

namespace zv {

bool panelOnActiveDesktop(Workspace* workspace, QWindow& panel) {
    if (!panel.isVisible())
        return false;
    if (!workspace)
        return true;
    return workspace->isOnActiveDesktop(std::uint64_t(panel.winId())).value_or(true);
}

} // namespace zv
