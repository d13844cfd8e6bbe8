#pragma once
// Stream output on virtual time: the queued buffers play one after another, each taking its
// length in time; then the tap sees its samples and it is reported heard. A test can refuse the
// start and change the outputs.

#include "foundation/Cancellable.h"
#include "platform/audio/StreamPlayback.h"

#include <deque>

namespace zv::sim {

class SimStreamOutput;

// What the playback and its outputs share; an output may outlive the playback that made it.
struct SimStreamState {
    bool failStart = false;
    std::vector<SimStreamOutput*> outputs;
    std::vector<float> heard;
    // Samples handed to any output, heard or not.
    std::size_t scheduled = 0;
};

class SimStreamOutput final : public StreamOutput {
public:
    SimStreamOutput(std::shared_ptr<SimStreamState> state, int sampleRate, std::shared_ptr<StreamTap> tap);
    ~SimStreamOutput() override;

    std::expected<void, QString> start() override;
    bool isRunning() const override { return running_; }
    void schedule(std::vector<float> samples) override;
    void play() override;
    void stopPlayer() override;
    void stop() override;

    bool playing() const { return playing_; }
    void changeConfiguration() { Q_EMIT configurationChanged(); }

private:
    void playNext();

    std::shared_ptr<SimStreamState> state_;
    int rate_;
    std::shared_ptr<StreamTap> tap_;
    std::deque<std::vector<float>> queued_;
    bool running_ = false;
    bool playing_ = false;
    bool busy_ = false;
    Cancellable timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SimStreamPlayback final : public StreamPlayback {
public:
    std::unique_ptr<StreamOutput> makeOutput(int sampleRate, std::shared_ptr<StreamTap> tap) override;

    std::shared_ptr<SimStreamState> state = std::make_shared<SimStreamState>();
    // Outputs refuse to start while set.
    bool& failStart = state->failStart;
    // Every output made and still alive, oldest first.
    std::vector<SimStreamOutput*>& outputs = state->outputs;
    int made = 0;
    // Samples of every buffer heard, in order, over all outputs.
    std::vector<float>& heard = state->heard;
    std::size_t& scheduled = state->scheduled;
    // The outputs changed: every live output is told.
    void changeConfiguration() const;
};

} // namespace zv::sim
