#pragma once
// The dictation controller's and its parts' private state, for tests that arrange or inspect it
// directly, and the current dictation the parts share.

#include "controller/DictationController.h"

namespace zv::test {

template <class Part> auto& stateOf(Part& part) {
    return part.state_;
}

inline CurrentDictation& current(DictationController& controller) {
    return stateOf(controller).current;
}

// The return-hold window the controller owns.
inline ReturnHoldWindow& returnHold(DictationController& controller) {
    return *stateOf(controller).returnHold;
}

// The stores and collaborators the controller reaches, to change one of them.
inline ControllerLinks& links(DictationController& controller) {
    return stateOf(stateOf(controller).context).links;
}

} // namespace zv::test
