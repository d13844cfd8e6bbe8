#pragma once
// Starts programs as child processes with an argument vector (never through a shell) and talks to
// them over pipes. Every call blocks its thread for at most the limit it is given: callers run it
// on a queue of their own, never on the main thread.
//
// A child's standard input is the null device or a pipe, its standard output a pipe, its standard
// error the null device unless a pipe is asked for. Its signal mask and the dispositions of the
// common signals are reset to the defaults.

#include "base/Clock.h"
#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

struct ProcessLaunch {
    QString program; // an absolute path; no search path is consulted
    QStringList arguments;
    // "NAME=value" entries; none: the app's own environment.
    std::optional<QStringList> environment;
    bool inputPipe = false; // else standard input is the null device
    QByteArray input;       // written to the input pipe before the child starts, as far as it fits
    bool errorPipe = false; // else standard error is the null device
};

enum class ProcessStream : std::uint8_t { output, error };

struct ProcessRead {
    enum class Status : std::uint8_t {
        data,      // `bytes` holds what one read returned
        timedOut,  // nothing arrived within the limit
        endOfFile, // every output pipe has been closed by the child (and its children)
        failed,    // a read or poll failed (interruptions by a signal are retried, not reported)
    };
    Status status = Status::timedOut;
    ProcessStream stream = ProcessStream::output;
    QByteArray bytes;
};

class ChildProcess {
public:
    // A child that still runs is killed (SIGKILL) and reaped; the pipes are closed.
    virtual ~ChildProcess() = default;

    virtual std::int64_t pid() const = 0;
    // Writes all of `bytes` to standard input; false when there is no input pipe or it broke.
    virtual bool writeInput(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;
    // Waits up to `limit` for output on the open output pipes and returns one read of at most
    // `max` bytes.
    virtual ProcessRead read(Duration limit, std::size_t max) = 0;
    // False once the child has ended (it is reaped then).
    virtual bool running() = 0;
    // True when the child ended within `limit`.
    virtual bool waitForExit(Duration limit) = 0;
    // SIGTERM; when the child still runs after `grace`, SIGKILL to its process id. Reaps it.
    virtual void stop(Duration grace) = 0;
    // The exit code of a child that ended by itself, 128 + the signal number for one a signal
    // ended; none while it runs.
    virtual std::optional<int> exitStatus() const = 0;
};

class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // None when the program could not be started.
    virtual std::unique_ptr<ChildProcess> start(const ProcessLaunch& launch) = 0;
    // A file the file system reports as executable (symbolic links followed).
    virtual bool isExecutableFile(const QString& path) const = 0;
    // The monotonic clock that limits of runs are measured with.
    virtual Duration now() const = 0;
};

std::shared_ptr<ProcessSpawner> makeProcessSpawner(PlatformChoice choice);

} // namespace zv
