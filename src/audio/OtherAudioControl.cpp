#include "audio/OtherAudioControl.h"

#include "audio/OtherProcessOutput.h"
#include "audio/OutputLog.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QPointer>

#include <algorithm>

namespace zv {

namespace detail_OtherAudioControl {

QString key(const char* k) {
    return QString::fromLatin1(k);
}

Executor& mainQueue() {
    return MainQueue::instance();
}

void diag(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::audio, event, fields);
}

} // namespace detail_OtherAudioControl

OtherAudioControl::OtherAudioControl(UserDefaults& defaults, std::shared_ptr<SoundServer> server)
    : defaults_(defaults), server_(std::move(server)) {
    if (server_)
        connect(server_.get(), &SoundServer::changed, this, [this](SoundServer::Watch what) {
            if (what == SoundServer::Watch::Sinks && watchId_)
                onDevicesChanged();
        });
}

OtherAudioControl::~OtherAudioControl() {
    removeReappearListener();
}

QString OtherAudioControl::routeLabel(const SoundSink* device) {
    if (!device)
        return QStringLiteral("none");
    return device->transport == SoundTransport::Wireless ? QStringLiteral("wireless")
                                                         : QStringLiteral("wired");
}

void OtherAudioControl::noteRoute(const SoundSinks& sinks) {
    lastRouteLabel_ = routeLabel(sinks.defaultDevice());
}

void OtherAudioControl::outputRouteLabel(std::function<void(QString)> done) {
    server_->sinks(detail_OtherAudioControl::mainQueue(),
                   [self = QPointer(this), done = std::move(done)](SoundResult<SoundSinks> r) {
                       const QString label = r ? routeLabel(r->defaultDevice()) : QStringLiteral("none");
                       if (self && r)
                           self->noteRoute(*r);
                       done(label);
                   });
}

void OtherAudioControl::defaultOutputInfo(std::function<void(OutputInfo)> done) {
    server_->sinks(detail_OtherAudioControl::mainQueue(),
                   [done = std::move(done)](SoundResult<SoundSinks> r) {
                       const SoundSink* device = r ? r->defaultDevice() : nullptr;
                       if (!device)
                           return done(OutputInfo{});
                       done(OutputInfo{device->name.isEmpty() ? std::nullopt : std::optional(device->name),
                                       device->transport, device->running});
                   });
}

void OtherAudioControl::defaultOutputIdentity(std::function<void(OutputIdentity)> done) {
    defaultOutputInfo([done = std::move(done)](OutputInfo info) {
        OutputIdentity identity{info.uid, std::nullopt, info.running};
        if (info.transport != SoundTransport::Unknown)
            identity.isWireless = info.transport == SoundTransport::Wireless;
        done(identity);
    });
}

void OtherAudioControl::muteCandidate(std::function<void(std::optional<MutedDevice>)> done) {
    server_->sinks(detail_OtherAudioControl::mainQueue(), [self = QPointer(this), done = std::move(done)](
                                                              SoundResult<SoundSinks> r) mutable {
        if (!self || !r)
            return done(std::nullopt);
        self->noteRoute(*r);
        const SoundSink* device = r->defaultDevice();
        // Never take over a mute the user set: an already muted device is no candidate.
        if (!device || !device->running || device->muted)
            return done(std::nullopt);
        MutedDevice candidate{device->index,
                              device->name.isEmpty() ? std::nullopt : std::optional(device->name),
                              device->transport};
        otherProcessOutputState(*self->server_, candidate.deviceID, detail_OtherAudioControl::mainQueue(),
                                [candidate, done = std::move(done)](OtherProcessOutput playing) {
                                    // Only a definite "nobody else plays" disqualifies.
                                    done(playing != OtherProcessOutput::no ? std::optional(candidate)
                                                                           : std::nullopt);
                                });
    });
}

void OtherAudioControl::muteOutput() {
    if (muteInFlight_ || mutedDevice_)
        return Q_EMIT muteFinished(false);
    muteInFlight_ = true;
    restoreAfterMute_ = false;
    muteCandidate([self = QPointer(this)](std::optional<MutedDevice> device) {
        if (!self)
            return;
        if (!device || self->restoreAfterMute_)
            return self->finishMute(std::nullopt);
        const bool wasSet =
            self->defaults_.boolValue(detail_OtherAudioControl::key(kDidMuteOutputKey)).value_or(false);
        // The crash-safe record goes first: a crash right after the mute still finds it.
        if (device->uid)
            self->addPendingUID(*device->uid);
        else
            self->defaults_.setBool(detail_OtherAudioControl::key(kDidMuteOutputKey), true);
        self->defaults_.flush();
        self->server_->setSinkMute(device->deviceID, true, detail_OtherAudioControl::mainQueue(),
                                   [self, device = *device, wasSet](SoundResult<void> r) {
                                       if (!self)
                                           return;
                                       if (!r) {
                                           self->logMuteFailure(true);
                                           if (device.uid)
                                               self->removePendingUID(*device.uid);
                                           else if (!wasSet)
                                               self->defaults_.remove(
                                                   detail_OtherAudioControl::key(kDidMuteOutputKey));
                                           return self->finishMute(std::nullopt);
                                       }
                                       self->finishMute(device);
                                   });
    });
}

void OtherAudioControl::finishMute(std::optional<MutedDevice> device) {
    muteInFlight_ = false;
    const bool restore = std::exchange(restoreAfterMute_, false);
    if (device) {
        mutedDevice_ = device;
        ++muteGeneration_;
        detail_OtherAudioControl::diag(QStringLiteral("other_mute"));
    }
    const QPointer<OtherAudioControl> self(this);
    Q_EMIT muteFinished(device.has_value());
    if (self && device && restore)
        restoreOutput();
}

void OtherAudioControl::restoreOutput() {
    if (muteInFlight_) {
        restoreAfterMute_ = true;
        return Q_EMIT restoreFinished();
    }
    if (!mutedDevice_)
        return Q_EMIT restoreFinished();
    const MutedDevice record = *std::exchange(mutedDevice_, std::nullopt);
    server_->setSinkMute(
        record.deviceID, false, detail_OtherAudioControl::mainQueue(),
        [self = QPointer(this), record](SoundResult<void> r) {
            if (!self)
                return;
            if (r) {
                if (record.uid)
                    self->removePendingUID(*record.uid);
                else
                    self->defaults_.remove(detail_OtherAudioControl::key(kDidMuteOutputKey));
                detail_OtherAudioControl::diag(QStringLiteral("other_unmute"),
                                               {{QStringLiteral("ok"), QStringLiteral("1")}});
                if (record.transport == SoundTransport::Wireless)
                    self->scheduleReassert(record);
            } else {
                self->logMuteFailure(false);
                detail_OtherAudioControl::diag(QStringLiteral("other_unmute"),
                                               {{QStringLiteral("ok"), QStringLiteral("0")}});
            }
            self->updateReappearListener();
            Q_EMIT self->restoreFinished();
        });
}

void OtherAudioControl::scheduleReassert(const MutedDevice& device) {
    const int generation = ++muteGeneration_;
    const Duration restoredAt = Scheduler::current().uptime();
    for (Duration delay : kReassertDelays)
        Scheduler::current().after(MainQueue::instance(), delay,
                                   [self = QPointer(this), generation, device, restoredAt] {
                                       if (self)
                                           self->reassert(generation, device, restoredAt);
                                   });
}

void OtherAudioControl::reassert(int generation, MutedDevice device, Duration restoredAt) {
    if (muteGeneration_ != generation || mutedDevice_)
        return;
    server_->sinks(detail_OtherAudioControl::mainQueue(),
                   [self = QPointer(this), generation, device, restoredAt](SoundResult<SoundSinks> r) {
                       if (!self || self->muteGeneration_ != generation || self->mutedDevice_)
                           return;
                       const SoundSink* now = r ? r->find(device.deviceID) : nullptr;
                       if (!now) {
                           ++self->muteGeneration_; // the device is gone: no more checks
                           return;
                       }
                       if (!now->muted)
                           return;
                       ++self->muteGeneration_; // one correction per restore
                       const QString didKey = detail_OtherAudioControl::key(kDidMuteOutputKey);
                       const bool wasSet = self->defaults_.boolValue(didKey).value_or(false);
                       if (device.uid)
                           self->addPendingUID(*device.uid);
                       else
                           self->defaults_.setBool(didKey, true);
                       self->defaults_.flush();
                       self->server_->setSinkMute(
                           device.deviceID, false, detail_OtherAudioControl::mainQueue(),
                           [self, device, wasSet, restoredAt, didKey](SoundResult<void> r) {
                               if (!self)
                                   return;
                               if (r) {
                                   if (device.uid)
                                       self->removePendingUID(*device.uid);
                                   else if (!wasSet)
                                       self->defaults_.remove(didKey);
                               } else {
                                   self->logMuteFailure(false);
                               }
                               const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   Scheduler::current().uptime() - restoredAt)
                                                   .count();
                               detail_OtherAudioControl::diag(
                                   QStringLiteral("other_unmute_reassert"),
                                   {{QStringLiteral("ok"), r ? QStringLiteral("1") : QStringLiteral("0")},
                                    {QStringLiteral("t_ms"), QString::number(ms)}});
                               self->updateReappearListener();
                           });
                   });
}

void OtherAudioControl::healPending(const QString& path) {
    heal(path, false);
}

void OtherAudioControl::heal(const QString& path, bool endsLaunchRestore) {
    const auto done = [self = QPointer(this), endsLaunchRestore] {
        if (self && endsLaunchRestore)
            Q_EMIT self->launchRestoreFinished();
    };
    if (path == QLatin1String("reappear") && mutedDevice_) {
        installReappearListener();
        return done();
    }
    const std::optional<QString> active = mutedDevice_ ? mutedDevice_->uid : std::nullopt;
    QStringList candidates;
    for (const QString& uid : pendingUIDs())
        if (uid != active && !candidates.contains(uid))
            candidates.push_back(uid);
    if (candidates.isEmpty()) {
        removeReappearListener();
        return done();
    }
    struct Round {
        int outstanding = 0;
        int healed = 0;
    };
    auto round = std::make_shared<Round>();
    auto finish = [self = QPointer(this), path, active, round, done] {
        if (self) {
            int open = 0;
            for (const QString& uid : self->pendingUIDs())
                if (uid != active)
                    ++open;
            detail_OtherAudioControl::diag(QStringLiteral("other_mute_heal"),
                                           {{QStringLiteral("path"), path},
                                            {QStringLiteral("healed"), QString::number(round->healed)},
                                            {QStringLiteral("open"), QString::number(open)}});
            if (open > 0)
                self->installReappearListener();
            else
                self->removeReappearListener();
        }
        done();
    };
    server_->sinks(detail_OtherAudioControl::mainQueue(),
                   [self = QPointer(this), candidates, round, finish](SoundResult<SoundSinks> r) {
                       if (!self || !r)
                           return finish();
                       std::vector<std::pair<QString, std::uint32_t>> found;
                       for (const QString& uid : candidates)
                           if (const SoundSink* sink = r->find(uid))
                               found.emplace_back(uid, sink->index);
                       if (found.empty())
                           return finish();
                       round->outstanding = int(found.size());
                       for (const auto& [uid, index] : found) {
                           self->server_->setSinkMute(index, false, detail_OtherAudioControl::mainQueue(),
                                                      [self, uid, round, finish](SoundResult<void> r) {
                                                          if (self) {
                                                              if (r) {
                                                                  self->removePendingUID(uid);
                                                                  ++round->healed;
                                                              } else {
                                                                  self->logMuteFailure(false);
                                                              }
                                                          }
                                                          if (--round->outstanding == 0)
                                                              finish();
                                                      });
                       }
                   });
}

void OtherAudioControl::launchRestore() {
    auto next = [self = QPointer(this)] {
        if (self)
            self->restorePendingVolume();
    };
    const QString didKey = detail_OtherAudioControl::key(kDidMuteOutputKey);
    if (!defaults_.boolValue(didKey))
        return next();
    // The record goes only once the unmute is confirmed; without a device or after a failed
    // unmute it stays for the next launch.
    server_->sinks(detail_OtherAudioControl::mainQueue(),
                   [self = QPointer(this), didKey, next](SoundResult<SoundSinks> r) {
                       const SoundSink* device = r ? r->defaultDevice() : nullptr;
                       if (!self || !device)
                           return next();
                       self->server_->setSinkMute(device->index, false, detail_OtherAudioControl::mainQueue(),
                                                  [self, didKey, next](SoundResult<void> r) {
                                                      if (self) {
                                                          if (r)
                                                              self->defaults_.remove(didKey);
                                                          else
                                                              self->logMuteFailure(false);
                                                      }
                                                      next();
                                                  });
                   });
}

void OtherAudioControl::restorePendingVolume() {
    // Then the pending unmutes, which end the launch restore.
    const auto done = [self = QPointer(this)] {
        if (self)
            self->heal(QStringLiteral("launch"), true);
    };
    const QString volumeKey = detail_OtherAudioControl::key(kPendingVolumeRestoreKey);
    const auto stored = defaults_.dictionaryValue(volumeKey);
    defaults_.remove(volumeKey);
    if (!stored || stored->isEmpty())
        return done();
    std::vector<std::pair<QString, double>> entries;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const auto type = it.value().typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return done(); // any value that is no number voids the whole record
        entries.emplace_back(it.key(), std::clamp(it.value().toDouble(), 0.0, 1.0));
    }
    server_->sinks(detail_OtherAudioControl::mainQueue(), [self = QPointer(this), entries,
                                                           done](SoundResult<SoundSinks> r) {
        if (!self || !r)
            return done();
        auto outstanding = std::make_shared<int>(1);
        auto step = [outstanding, done] {
            if (--*outstanding == 0)
                done();
        };
        for (const auto& [uid, volume] : entries) {
            const SoundSink* sink = r->find(uid);
            if (!sink)
                continue;
            ++*outstanding;
            self->server_->setSinkVolume(sink->index, volume, detail_OtherAudioControl::mainQueue(),
                                         [step](SoundResult<void>) { step(); });
        }
        step();
    });
}

void OtherAudioControl::updateReappearListener() {
    if (!pendingUIDs().isEmpty())
        installReappearListener();
    else
        removeReappearListener();
}

void OtherAudioControl::installReappearListener() {
    if (watchId_)
        return;
    watchId_ = server_->watch(SoundServer::Watch::Sinks);
    if (!watchId_)
        qCInfo(lcOtherAudio).noquote()
            << QStringLiteral("Wiederauftauch-Listener nicht registriert: %1").arg(-1);
}

void OtherAudioControl::removeReappearListener() {
    if (!watchId_)
        return;
    server_->unwatch(std::exchange(watchId_, 0));
}

void OtherAudioControl::onDevicesChanged() {
    // The server reports every change of every output (our own mutes included); only the arrival
    // of a device that is still owed an unmute is worth a healing round.
    const QStringList pending = pendingUIDs();
    server_->sinks(
        detail_OtherAudioControl::mainQueue(), [self = QPointer(this), pending](SoundResult<SoundSinks> r) {
            if (!self || !self->watchId_ || !r)
                return;
            const std::optional<QString> active = self->mutedDevice_ ? self->mutedDevice_->uid : std::nullopt;
            const bool present = std::any_of(pending.begin(), pending.end(), [&](const QString& uid) {
                return uid != active && r->find(uid) != nullptr;
            });
            if (present)
                self->healPending(QStringLiteral("reappear"));
        });
}

QStringList OtherAudioControl::pendingUIDs() const {
    return defaults_.stringListValue(detail_OtherAudioControl::key(kPendingUnmuteUIDsKey))
        .value_or(QStringList{});
}

void OtherAudioControl::addPendingUID(const QString& uid) {
    QStringList list = pendingUIDs();
    if (list.contains(uid))
        return;
    list.push_back(uid);
    savePendingUIDs(list);
}

void OtherAudioControl::removePendingUID(const QString& uid) {
    QStringList list = pendingUIDs();
    if (list.removeAll(uid) > 0)
        savePendingUIDs(list);
}

void OtherAudioControl::savePendingUIDs(const QStringList& list) {
    const QString k = detail_OtherAudioControl::key(kPendingUnmuteUIDsKey);
    if (list.isEmpty())
        defaults_.remove(k);
    else
        defaults_.set(k, QVariant(list));
    // A crash must find the record on disk.
    defaults_.flush();
}

void OtherAudioControl::logMuteFailure(bool value) const {
    qCInfo(lcOtherAudio).noquote()
        << QStringLiteral("System-Mute=%1 fehlgeschlagen (Gerät evtl. entfernt) – best effort.")
               .arg(value ? 1 : 0);
}

} // namespace zv
