#pragma once
// A class's private state, for the tests that arrange or inspect it directly (the test support
// defines it). A class names it a friend: `template <class Part> friend auto& test::stateOf(Part&);`
// and keeps that state in its member `state_`.

namespace zv::test {
template <class Part> auto& stateOf(Part& part);
} // namespace zv::test
