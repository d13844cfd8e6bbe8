#pragma once
// A simulated desktop with one mail application in front (pid 100) holding a window and a text
// field, and the field accessor on top of it.

#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

class FieldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>(1);
        fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        app = desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        window = desktop->addWindow(100, QStringLiteral("Inbox"));
        field = desktop->addTextField(window, QStringLiteral("Hello"));
        desktop->focus(field);
    }
    void TearDown() override {
        // Let reads still waiting on a slow application finish before the queues go.
        scheduler().advance(std::chrono::seconds(5));
        fx.reset();
    }

    AXElement el(sim::SimDesktop::Id id) const { return desktop->element(id); }
    RunningApplication running(std::int64_t pid = 100) const { return *desktop->runningApplication(pid); }

    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fx;
    sim::SimDesktop::Id app = 0, window = 0, field = 0;
};

} // namespace zv::test
