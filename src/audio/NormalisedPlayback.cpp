#include "audio/NormalisedPlayback.h"

#include "audio/RecordingLog.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace zv {

namespace detail_NormalisedPlayback {

std::mutex& gainCacheLock() {
    static std::mutex lock;
    return lock;
}

std::map<QString, float>& gainCache() {
    static std::map<QString, float> cache;
    return cache;
}

double toDB(double amplitude) {
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

} // namespace detail_NormalisedPlayback

NormalisedPlayback::NormalisedPlayback(QString path, std::shared_ptr<AudioFiles> files,
                                       std::shared_ptr<AudioPlayback> output)
    : path_(std::move(path)), files_(std::move(files)), output_(std::move(output)),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.playback"))) {}

std::shared_ptr<NormalisedPlayback> NormalisedPlayback::create(QString path,
                                                               std::shared_ptr<AudioFiles> files,
                                                               std::shared_ptr<AudioPlayback> output) {
    return std::shared_ptr<NormalisedPlayback>(
        new NormalisedPlayback(std::move(path), std::move(files), std::move(output)));
}

NormalisedPlayback::~NormalisedPlayback() {
    if (ticker_)
        ticker_->cancel();
    // The graph's change callback holds this instance weakly; dropping the graph ends it.
}

void NormalisedPlayback::play() {
    queue_->post([self = shared_from_this()] { self->doPlay(); });
}

void NormalisedPlayback::pause() {
    queue_->post([self = shared_from_this()] { self->halt(false); });
}

void NormalisedPlayback::seek(double fraction) {
    queue_->post([self = shared_from_this(), fraction] { self->doSeek(fraction); });
}

void NormalisedPlayback::stop() {
    queue_->post([self = shared_from_this()] { self->doStop(); });
}

// Loudness ----------------------------------------------------------------------------------------

double NormalisedPlayback::weightedMeanPower(const std::vector<Block>& blocks) {
    double weighted = 0;
    double frames = 0;
    for (const Block& b : blocks) {
        weighted += b.meanSquare * b.frames;
        frames += b.frames;
    }
    return frames > 0 ? weighted / frames : 0;
}

std::optional<NormalisedPlayback::LoudnessAnalysis> NormalisedPlayback::analyzeLoudness(const QString& path,
                                                                                        AudioFiles& files) {
    auto opened = files.openForReading(path);
    if (!opened)
        return std::nullopt;
    AudioFileReader& reader = **opened;
    const AudioFileFormat format = reader.processingFormat();
    if (!(format.sampleRate > 0) || format.channels == 0)
        return std::nullopt;
    const int channels = format.channels;
    const auto blockFrames =
        static_cast<std::uint32_t>(std::max<double>(1, std::round(format.sampleRate * kBlockSeconds)));
    std::vector<float> buffer(std::size_t(blockFrames) * std::size_t(channels));
    std::vector<Block> blocks;
    float peak = 0;
    for (;;) {
        const auto got = reader.read(buffer.data(), blockFrames);
        if (!got || *got == 0)
            break;
        const std::int64_t n = *got;
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            double squares = 0;
            for (std::int64_t i = 0; i < n; ++i) {
                const float v = buffer[std::size_t(i * channels + c)];
                squares += double(v) * double(v);
                peak = std::max(peak, std::fabs(v));
            }
            sum += squares / double(n);
        }
        blocks.push_back({sum / channels, double(n)});
        if (n != std::int64_t(blockFrames))
            break;
    }
    if (blocks.empty())
        return std::nullopt;
    LoudnessAnalysis result;
    std::vector<Block> gated;
    std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(gated),
                 [](const Block& b) { return b.meanSquare >= kAbsoluteGate; });
    if (gated.empty()) {
        result.speechBlocks = 0;
        result.rmsDBFS = -std::numeric_limits<double>::infinity();
    } else {
        const double threshold = kRelativeGate * weightedMeanPower(gated);
        std::vector<Block> chosen;
        std::copy_if(gated.begin(), gated.end(), std::back_inserter(chosen),
                     [threshold](const Block& b) { return b.meanSquare >= threshold; });
        if (chosen.empty())
            chosen = gated;
        result.speechBlocks = std::int64_t(chosen.size());
        result.rmsDBFS = detail_NormalisedPlayback::toDB(std::sqrt(weightedMeanPower(chosen)));
    }
    result.peakDBFS = detail_NormalisedPlayback::toDB(peak);
    result.totalBlocks = std::int64_t(blocks.size());
    return result;
}

float NormalisedPlayback::gainFromAnalysis(const std::optional<LoudnessAnalysis>& analysis) {
    if (!analysis || !std::isfinite(analysis->rmsDBFS) || !std::isfinite(analysis->peakDBFS))
        return 0;
    double g = std::min(kTargetDBFS - analysis->rmsDBFS, kPeakCeilingDBFS - analysis->peakDBFS);
    g = std::min(std::max(g, kMinGainDB), kMaxGainDB);
    qCDebug(lcPlaybackGain).noquote()
        << QStringLiteral("Gain %1 dB (RMS %2 dBFS, Peak %3 dBFS, %4/%5 Sprachblöcke)")
               .arg(g, 0, 'f', 1)
               .arg(analysis->rmsDBFS, 0, 'f', 1)
               .arg(analysis->peakDBFS, 0, 'f', 1)
               .arg(analysis->speechBlocks)
               .arg(analysis->totalBlocks);
    return float(g);
}

float NormalisedPlayback::gainFor(const QString& path, AudioFiles& files) {
    Q_ASSERT_X(!MainQueue::instance().isCurrent(), "NormalisedPlayback::gainFor", "reads a whole file");
    namespace d = detail_NormalisedPlayback;
    {
        std::lock_guard lock(d::gainCacheLock());
        if (auto it = d::gainCache().find(path); it != d::gainCache().end())
            return it->second;
    }
    const float gain = gainFromAnalysis(analyzeLoudness(path, files));
    std::lock_guard lock(d::gainCacheLock());
    d::gainCache()[path] = gain;
    return gain;
}

// Playback ----------------------------------------------------------------------------------------

bool NormalisedPlayback::openRecording() {
    if (file_)
        return true;
    if (prepareFailed_)
        return false;
    auto opened = files_->openForReading(path_);
    if (opened && (*opened)->length() > 0 && (*opened)->processingFormat().sampleRate > 0) {
        file_ = std::move(*opened);
        fileFormat_ = file_->processingFormat();
        totalFrames_ = file_->length();
        sampleRate_ = fileFormat_->sampleRate;
        gainDB_ = gainFor(path_, *files_);
        return true;
    }
    prepareFailed_ = true;
    qCWarning(lcPlayback).noquote() << QStringLiteral("Mitschnitt nicht lesbar – Wiedergabe deaktiviert.");
    publishProgress();
    return false;
}

bool NormalisedPlayback::prepareGraph() {
    if (!openRecording() || !fileFormat_)
        return false;
    if (graph_)
        return true;
    // The output reads the recording through a reader of its own.
    auto source = files_->openForReading(path_);
    if (!source)
        return false;
    const std::uint64_t generation = ++graphGeneration_;
    std::weak_ptr<NormalisedPlayback> weak = weak_from_this();
    graph_ = output_->makeGraph(std::move(*source), gainDB_);
    if (!graph_)
        return false;
    QObject::connect(
        graph_.get(), &AudioPlaybackGraph::configurationChanged, graph_.get(),
        [weak, generation] {
            if (auto self = weak.lock())
                self->queue_->post([weak, generation] {
                    if (auto self = weak.lock())
                        self->handleConfigurationChange(generation);
                });
        },
        Qt::DirectConnection);
    return true;
}

void NormalisedPlayback::scheduleRemainder() {
    if (!graph_ || !file_)
        return;
    const std::int64_t remaining = totalFrames_ - seekFrame_;
    if (remaining >= 1)
        graph_->scheduleSegment(seekFrame_,
                                static_cast<std::uint32_t>(std::min<std::int64_t>(remaining, UINT32_MAX)));
}

std::int64_t NormalisedPlayback::currentFrame() {
    if (playing_ && graph_) {
        if (const auto sampleTime = graph_->playerSampleTime()) {
            lastKnownFrame_ = std::clamp<std::int64_t>(seekFrame_ + *sampleTime, 0, totalFrames_);
            return lastKnownFrame_;
        }
    }
    return lastKnownFrame_;
}

void NormalisedPlayback::publishProgress(std::optional<std::int64_t> frame) {
    const std::int64_t at = frame ? *frame : currentFrame();
    Progress progress;
    if (sampleRate_ > 0) {
        progress.duration = double(totalFrames_) / sampleRate_;
        progress.currentTime = double(at) / sampleRate_;
    }
    progress.isPlaying = playing_;
    MainQueue::instance().post([weak = weak_from_this(), progress] {
        if (auto self = weak.lock())
            Q_EMIT self->updated(progress);
    });
}

void NormalisedPlayback::doPlay() {
    if (!prepareGraph() || !graph_) {
        publishProgress();
        return;
    }
    if (seekFrame_ >= totalFrames_)
        seekFrame_ = 0; // a finished recording starts again
    if (!graph_->isRunning()) {
        if (auto started = graph_->start(); !started) {
            qCWarning(lcPlayback).noquote()
                << QStringLiteral("Wiedergabe-Engine startete nicht: %1").arg(started.error());
            playing_ = false;
            publishProgress();
            return;
        }
    }
    scheduleRemainder();
    graph_->play();
    playing_ = true;
    lastKnownFrame_ = seekFrame_;
    startTicker();
    publishProgress();
}

void NormalisedPlayback::halt(bool rewind) {
    if (ticker_) {
        ticker_->cancel();
        ticker_.reset();
    }
    const std::int64_t position = currentFrame();
    if (graph_) {
        graph_->stopPlayer();
        graph_->pause();
    }
    const std::int64_t target = rewind ? 0 : std::min(totalFrames_, position);
    seekFrame_ = lastKnownFrame_ = target;
    playing_ = false;
    publishProgress();
}

void NormalisedPlayback::doSeek(double fraction) {
    if (!openRecording())
        return;
    const double f = fraction < 0 ? 0 : (fraction >= 1 ? 1 : fraction);
    const auto target = static_cast<std::int64_t>(std::round(double(totalFrames_) * f));
    const bool wasPlaying = playing_;
    if (graph_)
        graph_->stopPlayer();
    seekFrame_ = lastKnownFrame_ = std::clamp<std::int64_t>(target, 0, totalFrames_);
    if (!wasPlaying) {
        publishProgress();
        return;
    }
    if (seekFrame_ < totalFrames_ && graph_ && graph_->isRunning()) {
        scheduleRemainder();
        graph_->play();
        publishProgress();
        return;
    }
    halt(true);
}

void NormalisedPlayback::tearDownGraph() {
    if (ticker_) {
        ticker_->cancel();
        ticker_.reset();
    }
    if (graph_) {
        graph_->stopPlayer();
        graph_->stop();
    }
    graph_.reset();
}

void NormalisedPlayback::doStop() {
    tearDownGraph();
    file_.reset();
    fileFormat_.reset();
    playing_ = false;
    seekFrame_ = lastKnownFrame_ = 0;
    publishProgress();
}

void NormalisedPlayback::startTicker() {
    if (ticker_)
        ticker_->cancel();
    std::weak_ptr<NormalisedPlayback> weak = weak_from_this();
    ticker_ = Scheduler::current().every(*queue_, std::chrono::milliseconds(100),
                                         std::chrono::milliseconds(20), [weak] {
                                             if (auto self = weak.lock())
                                                 self->tick();
                                         });
}

void NormalisedPlayback::tick() {
    if (!playing_)
        return;
    const std::int64_t frame = currentFrame();
    if (frame < totalFrames_)
        publishProgress(frame);
    else
        halt(true); // the end: position 0, not playing
}

void NormalisedPlayback::handleConfigurationChange(std::uint64_t graphGeneration) {
    if (!graph_ || graphGeneration != graphGeneration_)
        return;
    const bool wasPlaying = playing_;
    const std::int64_t position = currentFrame();
    tearDownGraph();
    playing_ = false;
    seekFrame_ = lastKnownFrame_ = std::min(totalFrames_, position);
    if (seekFrame_ < totalFrames_ && wasPlaying)
        doPlay();
    else
        publishProgress();
}

} // namespace zv
