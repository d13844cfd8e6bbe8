#pragma once
// A capture sink for tests: the frames inside the emit gate go to a function; the raw frames and
// the level go on to the sink it stands in front of, if any.

#include "audio/CaptureEngine.h"

#include <functional>
#include <memory>
#include <utility>

namespace zv::test {

class FrameSink final : public CaptureSink {
public:
    explicit FrameSink(std::function<void(const QByteArray&)> frames, std::shared_ptr<CaptureSink> next = {})
        : frames_(std::move(frames)), next_(std::move(next)) {}

    // Puts a frame sink in front of the engine's present one.
    static void install(CaptureEngine& engine, std::function<void(const QByteArray&)> frames) {
        engine.setSink(std::make_shared<FrameSink>(std::move(frames), engine.sink()));
    }

    void capturedFrames(const QByteArray& frames) override {
        frames_(frames);
        if (next_)
            next_->capturedFrames(frames);
    }
    void rawFrames(std::span<const std::int16_t> samples) override {
        if (next_)
            next_->rawFrames(samples);
    }
    void inputLevel(float level) override {
        if (next_)
            next_->inputLevel(level);
    }

private:
    std::function<void(const QByteArray&)> frames_;
    std::shared_ptr<CaptureSink> next_;
};

} // namespace zv::test
