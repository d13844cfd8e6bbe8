#pragma once
// What the end-to-end roads share: the children they start, ended by their pids, and speech
// for the microphone.

#include "support/ManualScheduler.h"
#include "support/PipeMic.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QString>

#include <chrono>
#include <csignal>
#include <vector>

namespace zv::test {

using RoadClock = std::chrono::steady_clock;
inline constexpr std::chrono::seconds kRoadLimit{60};

// A child process of the test, ended by its pid.
class Child {
public:
    Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
          QProcess::ProcessChannelMode mode = QProcess::SeparateChannels) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(mode);
        process_.start();
    }
    ~Child() { stop(); }
    QProcess& process() { return process_; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    void kill() {
        if (running())
            ::kill(pid_t(pid()), SIGKILL);
        scheduler().pumpUntil([&] { return !running(); }, std::chrono::seconds(10));
    }
    // SIGTERM, and SIGKILL when it has not ended within the bound.
    void stop() {
        if (!running())
            return;
        ::kill(pid_t(pid()), SIGTERM);
        if (!scheduler().pumpUntil([&] { return !running(); }, std::chrono::seconds(20)))
            kill();
    }
    bool finished(std::chrono::milliseconds limit = kRoadLimit) {
        return scheduler().pumpUntil([&] { return !running(); }, limit);
    }

private:
    QProcess process_;
};

inline QString output(QProcess& process) {
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Speech made by espeak-ng at test time, at the microphone's rate: `words` in German, written as a
// wave file into `folder`. Empty when espeak-ng failed.
std::vector<float> speech(const QString& folder, const QString& words);

// `samples` again and again, with a short pause after each, for at least that long.
std::vector<float> repeated(const std::vector<float>& samples, double atLeastSeconds);

} // namespace zv::test
