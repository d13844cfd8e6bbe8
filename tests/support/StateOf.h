#pragma once
// A class's private state, for tests that arrange or inspect it directly.

#include "foundation/StateOf.h"

namespace zv::test {

template <class Part> auto& stateOf(Part& part) {
    return part.state_;
}

} // namespace zv::test
