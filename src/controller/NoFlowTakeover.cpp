#include "controller/NoFlowTakeover.h"

#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(lcControllerFlow, "at.qelto.zelvan.zodi.ZodiController")

NoFlowTakeover::NoFlowTakeover() {
    qCDebug(lcControllerFlow) << "Der Controller führt jeden Schritt des Diktats selbst aus";
}

} // namespace zv
