#pragma once
// Child programs that a test starts end with the test's process: when the runner ends a test that
// ran out of time, the program it started is killed too instead of running on.

class QProcess;

namespace zv::test {

// Call before `process.start()`: the child is sent SIGKILL when the test's process ends.
void endWithTest(QProcess& process);

} // namespace zv::test
