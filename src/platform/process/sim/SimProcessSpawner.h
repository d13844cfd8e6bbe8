#pragma once
// Scripted child processes. A program exists once a script is installed for its path; each start
// asks the script what this run prints and how it ends. Time is the spawner's own: it moves only
// when a run has to wait (a read with nothing to read, a wait for an exit, the grace after
// SIGTERM), by exactly the limit of that wait, so limits of any length are tested at once.

#include "platform/process/ProcessSpawner.h"

#include <QList>
#include <QMap>

#include <memory>
#include <mutex>
#include <vector>

namespace zv::sim {

struct SimProcessRun {
    QList<QByteArray> output;      // one chunk per read, in order
    int exitStatus = 0;            // after the last chunk
    bool exits = true;             // false: runs until stopped
    bool ignoresTerminate = false; // only SIGKILL ends it
};

struct SimProcessLaunch {
    ProcessLaunch launch;
    QByteArray input; // everything written to its standard input
    bool terminated = false;
    bool killed = false;
};

// What an installed program does at a start; the run may depend on the launch.
class SimProgram {
public:
    virtual ~SimProgram() = default;
    virtual SimProcessRun run(const ProcessLaunch& launch) = 0;
};

class SimProcessSpawner final : public ProcessSpawner {
public:
    void install(const QString& program, std::shared_ptr<SimProgram> script);
    // A program that runs the same way at every start.
    void install(const QString& program, SimProcessRun run);
    void remove(const QString& program);
    // Every start, in order (also those of programs without a script, which fail).
    std::vector<SimProcessLaunch> launches() const;

    std::unique_ptr<ChildProcess> start(const ProcessLaunch& launch) override;
    bool isExecutableFile(const QString& path) const override;
    Duration now() const override;

private:
    friend class SimChild;
    void advance(Duration d);
    // Changes the record of launch `index` under the lock.
    template <class Change> void record(std::size_t index, Change change) {
        std::lock_guard g(mutex_);
        change(launches_[index]);
    }

    mutable std::mutex mutex_;
    QMap<QString, std::shared_ptr<SimProgram>> scripts_;
    std::vector<SimProcessLaunch> launches_;
    Duration now_ = std::chrono::seconds(1000);
};

} // namespace zv::sim
