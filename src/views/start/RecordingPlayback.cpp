#include "views/start/RecordingPlayback.h"

#include "history/RecordingLocator.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace zv {

RecordingPlayback::RecordingPlayback(QString path, PlaybackEngines& engines, QObject* parent)
    : QObject(parent), path_(std::move(path)), engines_(engines) {}

RecordingPlayback::RecordingPlayback(QString path, RecordingLocator& locator, QString keptName,
                                     PlaybackEngines& engines, QObject* parent)
    : QObject(parent), path_(std::move(path)), locator_(&locator), keptName_(std::move(keptName)),
      engines_(engines) {}

RecordingPlayback::~RecordingPlayback() {
    cancelResolving();
    if (engine_)
        engine_->stop();
}

QString RecordingPlayback::clockText(double seconds) {
    const double rounded = std::isfinite(seconds) ? std::round(std::max(0.0, seconds)) : 0.0;
    const qint64 whole = static_cast<qint64>(rounded);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingPlayback::timeText() const {
    return clockText(currentTime_) + QStringLiteral(" / ") + clockText(duration_);
}

double RecordingPlayback::fraction() const {
    if (!(duration_ > 0))
        return 0;
    return std::clamp(currentTime_ / duration_, 0.0, 1.0);
}

void RecordingPlayback::toggle() {
    if (isPlaying_)
        return pause();
    isPlaying_ = true;
    Q_EMIT changed();
    apply(Play{});
}

void RecordingPlayback::pause() {
    const bool was = isPlaying_;
    isPlaying_ = false;
    cancelResolving();
    lastIntent_.reset();
    if (engine_)
        engine_->pause();
    if (was)
        Q_EMIT changed();
}

void RecordingPlayback::stop() {
    cancelResolving();
    if (engine_) {
        engine_->stop();
        engine_.reset();
    }
    ++engineEpoch_;
    awaitingOpen_ = false;
    isPlaying_ = false;
    currentTime_ = 0;
    Q_EMIT changed();
}

void RecordingPlayback::seek(double fraction) {
    apply(Seek{std::clamp(fraction, 0.0, 1.0)});
}

void RecordingPlayback::apply(Intent intent) {
    lastIntent_ = intent;
    retriedAfterFailure_ = false;
    if (engine_ || !locator_)
        return run(intent);
    // The first use asks where the file lies; a newer request replaces a running question.
    cancelResolving();
    const std::uint64_t token = resolveToken_;
    QPointer<RecordingPlayback> self(this);
    locator_->locate(keptName_, this, [self, token, intent](std::optional<QString> path) {
        if (!self || self->resolveToken_ != token)
            return;
        self->cancelResolving();
        if (path && *path != self->path_ && !self->engine_)
            self->path_ = *path;
        self->run(intent);
    });
}

NormalisedPlayback* RecordingPlayback::ensureEngine() {
    if (engine_)
        return engine_.get();
    const std::uint64_t epoch = ++engineEpoch_;
    engine_ = engines_.open(path_);
    if (engine_)
        connect(engine_.get(), &NormalisedPlayback::updated, this,
                [this, epoch](Progress progress) { report(epoch, progress); });
    awaitingOpen_ = engine_ != nullptr;
    return engine_.get();
}

void RecordingPlayback::run(const Intent& intent) {
    NormalisedPlayback* engine = ensureEngine();
    if (!engine)
        return openFailed();
    if (std::holds_alternative<Play>(intent))
        engine->play();
    else
        engine->seek(std::get<Seek>(intent).fraction);
}

void RecordingPlayback::report(std::uint64_t epoch, Progress progress) {
    if (epoch != engineEpoch_)
        return;
    if (awaitingOpen_) {
        awaitingOpen_ = false;
        if (progress.duration <= 0)
            return openFailed();
    }
    if (progress.currentTime == currentTime_ && progress.duration == duration_ &&
        progress.isPlaying == isPlaying_)
        return;
    currentTime_ = progress.currentTime;
    duration_ = progress.duration;
    isPlaying_ = progress.isPlaying;
    Q_EMIT changed();
}

void RecordingPlayback::openFailed() {
    if (isPlaying_) {
        isPlaying_ = false;
        Q_EMIT changed();
    }
    if (!locator_ || retriedAfterFailure_ || !lastIntent_)
        return;
    retriedAfterFailure_ = true;
    const QString failed = path_;
    const std::uint64_t epoch = engineEpoch_;
    const Intent intent = *lastIntent_;
    cancelResolving();
    const std::uint64_t token = resolveToken_;
    QPointer<RecordingPlayback> self(this);
    locator_->locate(keptName_, this, [self, token, epoch, failed, intent](std::optional<QString> path) {
        if (!self || self->resolveToken_ != token || self->engineEpoch_ != epoch || !path || *path == failed)
            return;
        self->cancelResolving();
        if (self->engine_) {
            self->engine_->stop();
            self->engine_.reset();
        }
        self->path_ = *path;
        if (std::holds_alternative<Play>(intent)) {
            self->isPlaying_ = true;
            Q_EMIT self->changed();
        }
        self->run(intent);
    });
}

} // namespace zv
