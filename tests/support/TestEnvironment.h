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

} // namespace zv::test
