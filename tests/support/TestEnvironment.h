#pragma once
// What the shared test main sets up, for tests to reach.

#include "support/LogCapture.h"
#include "support/ManualScheduler.h"

#include <QString>

namespace zv::test {

// The scheduler installed for the running test.
ManualScheduler& scheduler();
LogCapture& logs();
// The private temporary folder that HOME, the XDG folders and ZV_HOME point into (emptied per test).
QString sandboxRoot();
// A new empty folder below the sandbox.
QString makeTempDir(const QString& prefix = QStringLiteral("tmp"));
// A short private folder under /tmp for Unix sockets (their paths are limited to 107 bytes).
QString makeShortSocketDir();
// The folder holding the built executables (zelvan-agent, devservice, ...).
QString binaryDir();

// True when the test runs on the private desktop of tests/support/with-desktop.sh (Xvfb, openbox,
// a private session bus with the accessibility bus).
bool desktopAvailable();

} // namespace zv::test

// Skips a test that needs the private desktop when it is missing, and fails it when CI=true.
#define ZV_REQUIRE_DESKTOP()                                                                                 \
    do {                                                                                                     \
        if (!::zv::test::desktopAvailable()) {                                                               \
            if (qgetenv("CI") == "true")                                                                     \
                FAIL() << "no private desktop (tests/support/with-desktop.sh) although CI=true";             \
            GTEST_SKIP() << "needs the private desktop: run through tests/support/with-desktop.sh";          \
        }                                                                                                    \
    } while (0)
