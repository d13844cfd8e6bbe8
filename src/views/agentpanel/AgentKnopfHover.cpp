#include "views/agentpanel/AgentKnopfHover.h"

namespace zv {

void AgentKnopfHover::setDrinnen(bool value) {
    if (drinnen_ == value)
        return;
    drinnen_ = value;
    Q_EMIT drinnenChanged();
    setHover(drinnen_ && !pause_);
}

void AgentKnopfHover::setPause(bool value) {
    if (pause_ == value)
        return;
    pause_ = value;
    Q_EMIT pauseChanged();
    // The end of a pause sets nothing: hover returns with the next entry of the pointer.
    if (pause_)
        setHover(false);
}

void AgentKnopfHover::setHover(bool value) {
    if (hover_ == value)
        return;
    hover_ = value;
    Q_EMIT hoverChanged();
}

} // namespace zv
