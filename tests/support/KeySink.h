#pragma once
// A key event sink for tests: each event goes to a function.

#include "platform/events/KeyEvents.h"

#include <functional>
#include <utility>

namespace zv::test {

class KeySink final : public KeyEventSink {
public:
    explicit KeySink(std::function<void(const RawKeyEvent&)> fn) : fn_(std::move(fn)) {}
    void keyEvent(const RawKeyEvent& event) override { fn_(event); }

private:
    std::function<void(const RawKeyEvent&)> fn_;
};

} // namespace zv::test
