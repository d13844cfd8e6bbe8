#pragma once
// Runs the built companion as a child process in a private folder that holds a copy of it, its
// token file and a plain-socket stand-in for the app, and records what reaches the app.

#include "agent/wire/AgentWireFrame.h"
#include "platform/process/ProcessSpawner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

inline const std::string kAgentToken = "ABCDEFGHIJKLMNOP";

// A frame as the stand-in app received it.
struct ReceivedFrame {
    int connection = 0; // counts accepted connections from 1
    std::uint8_t type = 0;
    std::string token;
    std::string payload;
};

// What the stand-in does after a frame: bytes to send (each after its delay) and whether to
// close the connection afterwards.
struct AppReaction {
    struct Send {
        std::string bytes;
        std::chrono::milliseconds delay{0};
    };
    std::vector<Send> sends;
    bool close = false;
};

// A type-3 frame with the test token.
std::string replyFrame(const std::string& json, const std::string& token = kAgentToken,
                       std::uint8_t type = 3);
// The request_nonce of a JSON payload ("" when absent).
std::string nonceOf(const std::string& payload);

class FakeAgentApp {
public:
    explicit FakeAgentApp(std::string socketPath);
    ~FakeAgentApp();

    // Runs on the app's thread for every received frame.
    void setReaction(std::function<AppReaction(const ReceivedFrame&)> reaction);
    std::vector<ReceivedFrame> frames() const;
    int connections() const;
    int closedConnections() const;
    // Every byte received on a connection (counted from 1), as it came.
    std::string received(int connection) const;
    // Waits (in real time, bounded) until `n` frames have come.
    bool waitForFrames(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // Handles everything that has already reached the socket (connections, bytes, closes) and
    // returns once nothing more is pending there. After a child has ended, what the app holds is
    // then final: "nothing came" needs no waiting. False only when the app's thread is stuck.
    [[nodiscard]] bool settle() const;

private:
    void loop();

    std::string path_;
    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::function<AppReaction(const ReceivedFrame&)> reaction_;
    std::vector<ReceivedFrame> frames_;
    std::map<int, std::string> received_;
    int connections_ = 0;
    int closed_ = 0;
    mutable std::uint64_t settleRequests_ = 0;
    std::uint64_t settled_ = 0;
    std::thread thread_;
};

// A hook run whose frame never reached the app may have been cut short by the companion's
// 150 ms watchdog on a stalled machine, which is the watchdog doing its job. Returns true when
// the run may be repeated: it lasted long enough for the watchdog to have ended it, and
// `repeats` (counted here) is still below two. Every repeat is printed in the test's output and
// recorded in its XML result; a run that ended early without its frame fails the test.
bool repeatAfterWatchdog(std::chrono::milliseconds elapsed, int& repeats);

struct ChildResult {
    int status = -1; // exit status, or -1 when it did not end in time
    std::string out;
    std::string err;
    std::chrono::milliseconds elapsed{0};
};

struct ChildRun {
    std::vector<std::string> args;          // after the program name
    std::string input;                      // written to standard input
    bool keepInputOpen = false;             // never close standard input
    std::map<std::string, std::string> env; // added to the cleaned environment
    std::string program;                    // defaults to the folder's companion copy
    std::chrono::milliseconds limit = std::chrono::seconds(10);
};

// A private 0700 folder under /tmp with a copy of the companion and a valid token file.
class CompanionFolder {
public:
    CompanionFolder();
    ~CompanionFolder();
    const std::string& path() const { return path_; }
    std::string companion() const { return path_ + "/zelvan-agent"; }
    std::string socketPath() const { return path_ + "/agent.sock"; }
    std::string tokenPath() const { return path_ + "/agent.token"; }
    void writeToken(const std::string& bytes, unsigned mode = 0600) const;

    ChildResult run(const ChildRun& run) const;

private:
    std::string path_;
};

// The built executables.
std::string builtCompanion();

// A running child with pipes for its standard streams, started through the platform's spawner.
class Child {
public:
    // `input` is in the standard-input pipe before the child starts, so a run with a short
    // watchdog never waits for the test to feed it.
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env, const std::string& input = {});
    ~Child();
    bool started() const { return process_ != nullptr; }
    void write(const std::string& bytes);
    void closeInput();
    // The next line of standard output (without its line feed); none when none came in time.
    std::optional<std::string> readLine(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Whatever standard output has arrived (waiting up to `limit` for the first byte).
    std::string readSome(std::chrono::milliseconds limit);
    // Reads what the child has written until it has ended; the exit status or -1.
    int wait(std::chrono::milliseconds limit);
    // Standard output not yet returned by readLine, and standard error.
    std::string out() const { return out_; }
    std::string err() const { return err_; }
    std::chrono::milliseconds elapsed() const;

private:
    // One read of either output into out_ or err_; false once both are closed or the time ran out.
    bool readOnce(std::chrono::steady_clock::time_point deadline);
    std::unique_ptr<ChildProcess> process_;
    bool closed_ = false;
    std::string out_, err_;
    int status_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds elapsed_{0};
};

ChildResult runChild(const std::string& program, const ChildRun& run);

} // namespace zv::test
