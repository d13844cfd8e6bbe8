#pragma once
// A machine without audio output: every output refuses to start.

#include "platform/audio/StreamPlayback.h"

namespace zv {

class UnavailableStreamOutput final : public StreamOutput {
public:
    std::expected<void, QString> start() override {
        return std::unexpected(QStringLiteral("Kein Audioausgang vorhanden"));
    }
    bool isRunning() const override { return false; }
    void schedule(std::vector<float>) override {}
    void play() override {}
    void stopPlayer() override {}
    void stop() override {}
};

class UnavailableStreamPlayback final : public StreamPlayback {
public:
    std::unique_ptr<StreamOutput> makeOutput(int, std::shared_ptr<StreamTap>) override {
        return std::make_unique<UnavailableStreamOutput>();
    }
};

} // namespace zv
