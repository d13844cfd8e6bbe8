#pragma once
// Assistive technology reported active while an object of this type lives, as the desktop's
// accessibility bridge reports a screen reader: controls waiting for it make their accessibility
// objects, and controls made meanwhile make theirs at once. Header only: for the tests of the
// interface, which link the components.

#include "components/ControlAccessibility.h"

#include <QAccessible>

namespace zv::test {

class AssistiveTechnologyOn {
public:
    AssistiveTechnologyOn() {
        ControlAccessibility::watchAssistiveTechnology();
        QAccessible::setActive(true);
    }
    ~AssistiveTechnologyOn() { QAccessible::setActive(false); }
    AssistiveTechnologyOn(const AssistiveTechnologyOn&) = delete;
    AssistiveTechnologyOn& operator=(const AssistiveTechnologyOn&) = delete;
};

} // namespace zv::test
