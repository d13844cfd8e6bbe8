#pragma once
// Level probes whose engine records where it was started; every start succeeds.

#include "audio/LevelProbe.h"

#include <memory>
#include <optional>
#include <vector>

namespace zv::test {

class RecordingProbeEngine final : public LevelProbeEngine {
public:
    explicit RecordingProbeEngine(std::shared_ptr<std::vector<std::optional<QString>>> starts)
        : starts_(std::move(starts)) {}
    void start(std::optional<QString> uid, int, Started done) override {
        starts_->push_back(uid);
        done(true);
    }
    void stop(Stopped done) override {
        if (done)
            done();
    }

private:
    std::shared_ptr<std::vector<std::optional<QString>>> starts_;
};

// Each probe made records its starts in `starts`.
class RecordingLevelProbes final : public LevelProbeMaker {
public:
    std::shared_ptr<std::vector<std::optional<QString>>> starts =
        std::make_shared<std::vector<std::optional<QString>>>();

    std::unique_ptr<MicLevelProbe> makeProbe() override {
        return std::make_unique<MicLevelProbe>(std::make_unique<RecordingProbeEngine>(starts));
    }
};

} // namespace zv::test
