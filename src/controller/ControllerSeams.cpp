#include "controller/ControllerSeams.h"

namespace zv {

bool anyOwnPanelIsKey(const ControllerSeams& seams) {
    return seams.panels.ownPanelIsKey();
}

bool anyOwnInputPanelVisible(const ControllerSeams& seams) {
    return seams.panels.ownInputPanelVisible() || seams.forms.quickDictionaryVisible() ||
           seams.forms.feedbackVisible();
}

} // namespace zv
