#pragma once
// The application's own panels as a test has them: none holds the keyboard unless the test's
// function says so.

#include "fields/OwnPanelFocus.h"

#include <functional>

namespace zv::test {

struct OwnPanelFocusFake final : OwnPanelFocus {
    std::function<bool()> answer = [] { return false; };
    bool ownPanelIsKey() const override { return answer(); }
};

} // namespace zv::test
