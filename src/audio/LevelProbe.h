#pragma once
// The microphone test before any dictation: runs a capture engine of its own on the chosen input
// (or the system default) and shows its level in a LevelMeter. Nothing is recorded or sent.
// Switching the device restarts capture there; any failure of the engine quietly returns the
// probe to stopped with the meter at 0. Main thread only.

#include "models/AudioInput.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// What the probe needs of a capture engine. Every answer and signal may come from any thread
// (connect with Qt::DirectConnection); the probe brings it to the main thread itself.
class LevelProbeEngine : public QObject {
    Q_OBJECT
public:
    // Tells whether a start succeeded; once, from any thread.
    using Started = std::function<void(bool ok)>;
    // Runs once the engine has stopped, from any thread.
    using Stopped = std::function<void()>;

    // Starts on `deviceUID` (nullopt = system default). A start that a stop overtook answers failure.
    virtual void start(std::optional<QString> deviceUID, int token, Started done) = 0;
    virtual void stop(Stopped done) = 0;

Q_SIGNALS:
    // The smoothed input level 0…1, from the capture thread.
    void level(float level);
    // A capture failure with the start token of the capture that failed.
    void captureFailed(int token);
};

class MicLevelProbe : public QObject {
public:
    explicit MicLevelProbe(std::unique_ptr<LevelProbeEngine> engine);
    ~MicLevelProbe() override;

    void start(std::optional<QString> deviceUID);
    void stop();

    const std::shared_ptr<LevelMeter>& levelMeter() const { return meter_; }
    bool isRunning() const { return running_; }
    const std::optional<QString>& currentUID() const { return currentUID_; }
    int generation() const { return generation_; }

private:
    void startEngine(int generation);
    void onStartResult(int generation, bool ok);
    void onFailure(int token);

    std::shared_ptr<LevelMeter> meter_ = std::make_shared<LevelMeter>();
    std::unique_ptr<LevelProbeEngine> engine_;
    bool running_ = false;
    std::optional<QString> currentUID_;
    int generation_ = 0;
};

// Makes a fresh level probe for a page that meters the microphone.
class LevelProbeMaker {
public:
    virtual ~LevelProbeMaker() = default;
    virtual std::unique_ptr<MicLevelProbe> makeProbe() = 0;
};

} // namespace zv
