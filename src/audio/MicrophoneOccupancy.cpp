#include "audio/MicrophoneOccupancy.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>

#include <algorithm>

namespace zv {

MicrophoneOccupancy::MicrophoneOccupancy(std::shared_ptr<SoundServer> server, Path path,
                                         QSet<QString> excluded)
    : server_(std::move(server)), path_(path), excluded_(std::move(excluded)) {}

MicrophoneOccupancy::~MicrophoneOccupancy() {
    timer_.cancel();
}

std::optional<QString> MicrophoneOccupancy::cleanedName(const QString& name) {
    auto trimmable = [](QChar c) { return c.isSpace() || c == QChar(0x200E) || c == QChar(0x200F); };
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && trimmable(name.at(from)))
        ++from;
    while (to > from && trimmable(name.at(to - 1)))
        --to;
    if (from == to)
        return std::nullopt;
    return name.mid(from, to - from);
}

void MicrophoneOccupancy::start(const OwnMicrophoneUse& own) {
    ownRecording_ = &own;
    if (started_)
        return;
    started_ = true;
    ++generation_;
    queryRunning_ = false;
    heldRun_ = 0;
    freeRun_ = 0;
    ownRecordingLastSeen_ = false;
    ownRecordingEndedAt_ = Scheduler::current().uptime();
    // The first poll runs at once, then one a second.
    MainQueue::instance().post([self = QPointer(this), generation = generation_] {
        if (self && self->started_ && self->generation_ == generation)
            self->tick();
    });
    timer_ = Scheduler::current().every(MainQueue::instance(), kInterval, kLeeway, [self = QPointer(this)] {
        if (self)
            self->tick();
    });
}

void MicrophoneOccupancy::stop() {
    timer_.cancel();
    started_ = false;
    ++generation_;
    ownRecording_ = nullptr;
    queryRunning_ = false;
    heldRun_ = 0;
    freeRun_ = 0;
    publish(std::nullopt);
}

bool MicrophoneOccupancy::pollWanted() {
    if (path_ == Path::Process)
        return true;
    const bool recording = ownRecording_ && ownRecording_->recordsNow();
    const Duration now = Scheduler::current().uptime();
    if (recording) {
        ownRecordingLastSeen_ = true;
        heldRun_ = 0;
        freeRun_ = 0;
        return false;
    }
    if (ownRecordingLastSeen_) {
        ownRecordingLastSeen_ = false;
        ownRecordingEndedAt_ = now;
    } else if (!ownRecordingEndedAt_) {
        return true;
    }
    if (now - *ownRecordingEndedAt_ < kOwnRecordingGrace) {
        heldRun_ = 0;
        freeRun_ = 0;
        return false;
    }
    return true;
}

void MicrophoneOccupancy::tick() {
    if (!started_ || queryRunning_ || !pollWanted())
        return;
    queryRunning_ = true;
    const int generation = generation_;
    auto& main = MainQueue::instance();
    if (path_ == Path::Process) {
        server_->recordingStreams(main, [self = QPointer(this), generation, own = server_->ownProcessId(),
                                         excluded = excluded_](SoundResult<std::vector<SoundStream>> r) {
            if (!self)
                return;
            Sighting sighting;
            if (r) {
                std::vector<QString> names;
                bool held = false;
                for (const SoundStream& s : *r) {
                    if (s.corked || excluded.contains(s.binary))
                        continue;
                    if (!s.pid || *s.pid <= 0 || *s.pid == own)
                        continue;
                    held = true;
                    if (auto name = cleanedName(s.appName))
                        names.push_back(*name);
                }
                if (held)
                    sighting = names;
            }
            self->apply(generation, sighting);
        });
    } else {
        server_->sources(main, [self = QPointer(this), generation](SoundResult<std::vector<SoundSource>> r) {
            if (!self)
                return;
            Sighting sighting;
            if (r)
                for (const SoundSource& s : *r)
                    if (s.running) {
                        sighting = std::vector<QString>{};
                        break;
                    }
            self->apply(generation, sighting);
        });
    }
}

void MicrophoneOccupancy::apply(int generation, Sighting sighting) {
    if (generation != generation_)
        return;
    queryRunning_ = false;
    if (!pollWanted())
        return;
    if (sighting) {
        freeRun_ = 0;
        ++heldRun_;
        const std::vector<QString>& names = *sighting;
        // The reported name stays while it is still among the holders: no flicker between two.
        if (occupant_ && occupant_->appName &&
            std::find(names.begin(), names.end(), *occupant_->appName) != names.end())
            return;
        if (!occupant_ && heldRun_ <= 1)
            return;
        publish(Occupant{names.empty() ? std::nullopt : std::optional(names.front())});
    } else {
        heldRun_ = 0;
        ++freeRun_;
        if (occupant_ && freeRun_ >= 3)
            publish(std::nullopt);
    }
}

void MicrophoneOccupancy::publish(std::optional<Occupant> next) {
    if (next == occupant_)
        return;
    const bool wasFree = !occupant_;
    occupant_ = next;
    if (!next)
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("mic_free"));
    else if (wasFree)
        ZVDiag::shared().log(
            DiagCategory::audio, QStringLiteral("mic_busy"),
            {{QStringLiteral("path"),
              path_ == Path::Process ? QStringLiteral("process") : QStringLiteral("device")},
             {QStringLiteral("named"), next->appName ? QStringLiteral("1") : QStringLiteral("0")}});
    Q_EMIT changed(next);
}

} // namespace zv
