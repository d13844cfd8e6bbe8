// Spawn-to-exit time of the companion's hook verb, with the app's socket present and absent,
// against spawning /bin/true in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zv::detail_AgentSpawnBench {

std::string builtCompanion() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::filesystem::path bench(std::string(self, std::size_t(std::max<ssize_t>(n, 0))));
    return (bench.parent_path().parent_path() / "src/zelvan-agent/zelvan-agent").string();
}

// A private folder holding a copy of the companion and its token, optionally with a listener
// on agent.sock that reads whatever arrives.
class Installation {
public:
    explicit Installation(bool withApp) {
        char pattern[] = "/tmp/zvbenchXXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::chmod(dir_.c_str(), 0700);
        std::filesystem::copy_file(builtCompanion(), companion());
        std::ofstream(dir_ + "/agent.token", std::ios::binary) << "ABCDEFGHIJKLMNOP";
        ::chmod((dir_ + "/agent.token").c_str(), 0600);
        if (!withApp)
            return;
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, (dir_ + "/agent.sock").c_str(), sizeof addr.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 64);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{listener_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    continue;
                char buf[4096];
                while (::read(c, buf, sizeof buf) > 0) {
                }
                ::close(c);
                ++frames_;
            }
        });
    }
    ~Installation() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        std::filesystem::remove_all(dir_);
    }
    std::string companion() const { return dir_ + "/zelvan-agent"; }
    int connections() const { return frames_; }

private:
    std::string dir_;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> frames_{0};
};

// Spawns the program with the input on a pipe and waits for it; the time from spawn to exit.
double spawnMicros(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input) {
    int in[2];
    ::pipe2(in, O_CLOEXEC);
    (void)::write(in[1], input.data(), input.size());
    ::close(in[1]);
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(devnull);
    return std::chrono::duration<double, std::micro>(end - start).count();
}

double percentile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0
                           : samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
}

} // namespace zv::detail_AgentSpawnBench

// Each iteration spawns /bin/true, the hook verb with the app's socket listening and the hook
// verb without it, one after the other, so all three see the same machine load. The manual
// time is the hook run with the app present; the counters give p50/p95 of each and the p95
// ratios against /bin/true.
static void BM_HookSpawnToExit(benchmark::State& state) {
    using namespace zv::detail_AgentSpawnBench;
    const std::string input = R"({"hook_event_name":"Notification","session_id":"S","message":"fertig"})";
    Installation present(true);
    Installation absent(false);
    std::vector<double> binTrue, withApp, withoutApp;
    for (auto _ : state) {
        binTrue.push_back(spawnMicros("/bin/true", {}, input));
        withApp.push_back(spawnMicros(present.companion(), {"hook"}, input));
        withoutApp.push_back(spawnMicros(absent.companion(), {"hook"}, input));
        state.SetIterationTime(withApp.back() / 1e6);
    }
    const double trueP95 = percentile(binTrue, 0.95);
    state.counters["true_p50_us"] = percentile(binTrue, 0.50);
    state.counters["true_p95_us"] = trueP95;
    state.counters["app_p50_us"] = percentile(withApp, 0.50);
    state.counters["app_p95_us"] = percentile(withApp, 0.95);
    state.counters["noapp_p50_us"] = percentile(withoutApp, 0.50);
    state.counters["noapp_p95_us"] = percentile(withoutApp, 0.95);
    state.counters["app_p95_x_true"] = percentile(withApp, 0.95) / trueP95;
    state.counters["noapp_p95_x_true"] = percentile(withoutApp, 0.95) / trueP95;
    // The listener may still be reading the last connection.
    for (int i = 0; i < 100 && present.connections() < int(withApp.size()); ++i)
        ::poll(nullptr, 0, 10);
    state.counters["delivered"] = present.connections();
}

BENCHMARK(BM_HookSpawnToExit)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
