#pragma once
// Plays one kept recording so that quiet and loud recordings sound about equally loud. Before the
// first playback it measures the loudness of the speech in the file and derives one fixed gain,
// applied to the whole file. Play, pause, seek and stop only enqueue their work on the instance's
// own serial queue; the position is reported through `updated` on the main thread ten times a second.
// A change of the audio outputs rebuilds the output graph and continues at the same position.
// One instance plays one file; a file that cannot be opened is never tried again by it.

#include "foundation/Cancellable.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audiofile/AudioFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DispatchQueue;

class NormalisedPlayback : public QObject, public std::enable_shared_from_this<NormalisedPlayback> {
    Q_OBJECT

public:
    struct Progress {
        double currentTime = 0; // seconds
        double duration = 0;    // seconds; 0 = not opened (yet) or not openable
        bool isPlaying = false;

        bool operator==(const Progress&) const = default;
    };

    struct LoudnessAnalysis {
        double rmsDBFS = 0;  // speech blocks; -inf when none counts as speech
        double peakDBFS = 0; // -inf when every sample is 0
        std::int64_t speechBlocks = 0;
        std::int64_t totalBlocks = 0;
    };

    struct Block {
        double meanSquare = 0;
        double frames = 0;
    };

    static constexpr double kBlockSeconds = 0.4;
    static constexpr double kAbsoluteGate = 3.162277660168379e-8; // -75 dBFS
    static constexpr double kRelativeGate = 0.1;                  // 10 dB below the gated mean
    static constexpr double kTargetDBFS = -20;
    static constexpr double kPeakCeilingDBFS = -1;
    static constexpr double kMinGainDB = -12;
    static constexpr double kMaxGainDB = 24;

    static std::shared_ptr<NormalisedPlayback> create(QString path, std::shared_ptr<AudioFiles> files,
                                                      std::shared_ptr<AudioPlayback> output);
    ~NormalisedPlayback() override;

    void play();
    void pause();
    // `fraction` of the whole recording: 0 = start, 1 = end.
    void seek(double fraction);
    void stop();

    // The gain for `path` in dB, from the process-wide cache or measured now. Reads the whole
    // file: never on the main thread.
    static float gainFor(const QString& path, AudioFiles& files);
    static std::optional<LoudnessAnalysis> analyzeLoudness(const QString& path, AudioFiles& files);
    static double weightedMeanPower(const std::vector<Block>& blocks);
    // The gain for a measurement (0 dB without a finite one), and its report line.
    static float gainFromAnalysis(const std::optional<LoudnessAnalysis>& analysis);

Q_SIGNALS:
    // The position, length and play state, on the main thread.
    void updated(NormalisedPlayback::Progress progress);

private:
    NormalisedPlayback(QString path, std::shared_ptr<AudioFiles> files,
                       std::shared_ptr<AudioPlayback> output);

    bool openRecording();
    bool prepareGraph();
    void scheduleRemainder();
    std::int64_t currentFrame();
    void publishProgress(std::optional<std::int64_t> frame = std::nullopt);
    void doPlay();
    void halt(bool rewind);
    void doSeek(double fraction);
    void doStop();
    void startTicker();
    void tick();
    void handleConfigurationChange(std::uint64_t graphGeneration);
    void tearDownGraph();

    const QString path_;
    std::shared_ptr<AudioFiles> files_;
    std::shared_ptr<AudioPlayback> output_;
    std::shared_ptr<DispatchQueue> queue_;

    // Queue only.
    std::unique_ptr<AudioFileReader> file_;
    std::optional<AudioFileFormat> fileFormat_;
    std::int64_t totalFrames_ = 0;
    double sampleRate_ = 0;
    float gainDB_ = 0;
    bool prepareFailed_ = false;
    std::unique_ptr<AudioPlaybackGraph> graph_;
    std::uint64_t graphGeneration_ = 0;
    std::int64_t seekFrame_ = 0;
    std::int64_t lastKnownFrame_ = 0;
    bool playing_ = false;
    std::optional<Cancellable> ticker_;
};

} // namespace zv
