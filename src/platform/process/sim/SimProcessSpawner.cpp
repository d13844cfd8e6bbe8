#include "platform/process/sim/SimProcessSpawner.h"

#include <csignal>

namespace zv::sim {

class SimChild final : public ChildProcess {
public:
    SimChild(SimProcessSpawner& owner, std::size_t index, std::int64_t pid, SimProcessRun run)
        : owner_(owner), index_(index), pid_(pid), run_(std::move(run)) {}

    std::int64_t pid() const override { return pid_; }

    bool writeInput(const QByteArray& bytes) override {
        if (!inputOpen_ || !owner_.launches()[index_].launch.inputPipe)
            return false;
        owner_.record(index_, [&](SimProcessLaunch& l) { l.input += bytes; });
        return true;
    }
    void closeInput() override { inputOpen_ = false; }

    ProcessRead read(Duration limit, std::size_t max) override {
        if (next_ < run_.output.size()) {
            QByteArray& chunk = run_.output[next_];
            ProcessRead r{ProcessRead::Status::data, ProcessStream::output, chunk.left(qsizetype(max))};
            chunk.remove(0, qsizetype(max));
            if (chunk.isEmpty())
                ++next_;
            return r;
        }
        if (ended())
            return {ProcessRead::Status::endOfFile, ProcessStream::output, {}};
        owner_.advance(limit);
        return {ProcessRead::Status::timedOut, ProcessStream::output, {}};
    }

    bool running() override { return !ended(); }

    bool waitForExit(Duration limit) override {
        if (ended())
            return true;
        owner_.advance(limit);
        return false;
    }

    void stop(Duration grace) override {
        if (ended())
            return;
        owner_.record(index_, [](SimProcessLaunch& l) { l.terminated = true; });
        if (!run_.ignoresTerminate) {
            status_ = 128 + SIGTERM;
            return;
        }
        owner_.advance(grace);
        owner_.record(index_, [](SimProcessLaunch& l) { l.killed = true; });
        status_ = 128 + SIGKILL;
    }

    std::optional<int> exitStatus() const override {
        if (status_)
            return status_;
        if (run_.exits && next_ >= run_.output.size())
            return run_.exitStatus;
        return std::nullopt;
    }

private:
    bool ended() const { return exitStatus().has_value(); }

    SimProcessSpawner& owner_;
    std::size_t index_;
    std::int64_t pid_;
    SimProcessRun run_;
    qsizetype next_ = 0;
    bool inputOpen_ = true;
    std::optional<int> status_;
};

namespace detail_SimProcessSpawner {
struct FixedProgram final : SimProgram {
    explicit FixedProgram(SimProcessRun r) : fixed(std::move(r)) {}
    SimProcessRun run(const ProcessLaunch&) override { return fixed; }
    SimProcessRun fixed;
};
} // namespace detail_SimProcessSpawner

void SimProcessSpawner::install(const QString& program, std::shared_ptr<SimProgram> script) {
    std::lock_guard g(mutex_);
    scripts_.insert(program, std::move(script));
}

void SimProcessSpawner::install(const QString& program, SimProcessRun run) {
    install(program, std::make_shared<detail_SimProcessSpawner::FixedProgram>(std::move(run)));
}

void SimProcessSpawner::remove(const QString& program) {
    std::lock_guard g(mutex_);
    scripts_.remove(program);
}

std::vector<SimProcessLaunch> SimProcessSpawner::launches() const {
    std::lock_guard g(mutex_);
    return launches_;
}

std::unique_ptr<ChildProcess> SimProcessSpawner::start(const ProcessLaunch& launch) {
    std::shared_ptr<SimProgram> script;
    std::size_t index = 0;
    {
        std::lock_guard g(mutex_);
        launches_.push_back({launch, launch.inputPipe ? launch.input : QByteArray(), false, false});
        index = launches_.size() - 1;
        script = scripts_.value(launch.program);
    }
    if (!script)
        return nullptr;
    return std::make_unique<SimChild>(*this, index, std::int64_t(10000 + index), script->run(launch));
}

bool SimProcessSpawner::isExecutableFile(const QString& path) const {
    std::lock_guard g(mutex_);
    return scripts_.contains(path);
}

Duration SimProcessSpawner::now() const {
    std::lock_guard g(mutex_);
    return now_;
}

void SimProcessSpawner::advance(Duration d) {
    std::lock_guard g(mutex_);
    if (d > Duration::zero())
        now_ += d;
}

} // namespace zv::sim
