#include "audio/OtherAudioSilencer.h"

#include "audio/OutputLog.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QPointer>
#include <QStringList>

#include <deque>

namespace zv {

namespace detail_OtherAudioSilencer {

// A stream this process muted: its index and, to tell it from a later stream that got the same
// index, its program's pid.
struct Silenced {
    std::uint32_t index = 0;
    std::optional<qint64> pid;
    bool operator==(const Silenced&) const = default;
};

bool sameStream(const Silenced& a, const SoundStream& s) {
    return a.index == s.index && a.pid == s.pid;
}

QString render(const DiagFields& record) {
    QStringList parts;
    for (const auto& [k, v] : record)
        parts << k + QLatin1Char('=') + v;
    return parts.join(QLatin1Char(' '));
}

QString ms(Duration since) {
    return QString::number(
        std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().uptime() - since).count());
}

} // namespace detail_OtherAudioSilencer

using detail_OtherAudioSilencer::Silenced;

// The queue side. Every field but `wanted` belongs to `queue`; jobs run one after the other, each
// to its end (its sound-server answers included) before the next begins.
struct OtherAudioSilencer::Work : std::enable_shared_from_this<Work> {
    using Step = std::function<void(std::function<void()> next)>;

    UserDefaults& defaults;
    std::shared_ptr<SoundServer> server;
    std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.fremdton-sperre"));

    std::mutex wantedLock;
    bool wanted = false;

    std::vector<Silenced> silenced;
    bool holding = false;
    int retries = 0;
    bool retryPlanned = false;
    std::deque<Step> steps;
    bool busy = false;

    Work(UserDefaults& d, std::shared_ptr<SoundServer> s) : defaults(d), server(std::move(s)) {}
    ~Work() {
        // A queue must not end inside one of its own jobs: the main thread lets go of it.
        if (queue && queue->isCurrent())
            MainQueue::instance().post([q = std::move(queue)] {});
    }

    void setWanted(bool w) {
        std::lock_guard lock(wantedLock);
        wanted = w;
    }
    bool isWanted() {
        std::lock_guard lock(wantedLock);
        return wanted;
    }

    void enqueue(Step step) {
        queue->post([self = shared_from_this(), step = std::move(step)]() mutable {
            self->steps.push_back(std::move(step));
            self->pump();
        });
    }
    void pump() {
        if (busy || steps.empty())
            return;
        busy = true;
        Step step = std::move(steps.front());
        steps.pop_front();
        step([self = shared_from_this()] {
            self->busy = false;
            self->pump();
        });
    }

    // --- the crash-safe record ---
    void saveRecord() {
        const QString key = QString::fromLatin1(kRecordKey);
        if (silenced.empty()) {
            defaults.remove(key);
        } else {
            QVariantList list;
            for (const Silenced& s : silenced) {
                QVariantMap entry{{QStringLiteral("index"), qint64(s.index)}};
                if (s.pid)
                    entry[QStringLiteral("pid")] = *s.pid;
                list.push_back(entry);
            }
            defaults.set(key, list);
        }
        defaults.flush();
    }
    void loadRecord() {
        for (const QVariant& v :
             defaults.arrayValue(QString::fromLatin1(kRecordKey)).value_or(QVariantList{})) {
            const QVariantMap entry = v.toMap();
            if (entry.value(QStringLiteral("index")).typeId() != QMetaType::LongLong)
                continue;
            Silenced s{std::uint32_t(entry.value(QStringLiteral("index")).toLongLong()), std::nullopt};
            if (entry.value(QStringLiteral("pid")).typeId() == QMetaType::LongLong)
                s.pid = entry.value(QStringLiteral("pid")).toLongLong();
            if (std::find(silenced.begin(), silenced.end(), s) == silenced.end())
                silenced.push_back(s);
        }
    }

    // --- teardown: unmute every stream we silenced; a stream that is gone counts as done ---
    void teardown(std::function<void(DiagFields)> done) {
        server->playingStreams(*queue, [self = shared_from_this(), done = std::move(done)](
                                           SoundResult<std::vector<SoundStream>> streams) mutable {
            if (!streams) {
                self->finishTeardown({{QStringLiteral("unmute"), toText(streams.error())}}, std::move(done));
                return;
            }
            struct Round {
                int outstanding = 1;
                QString error;
                std::vector<Silenced> kept;
            };
            auto round = std::make_shared<Round>();
            auto step = [self, round, done = std::move(done)]() mutable {
                if (--round->outstanding > 0)
                    return;
                self->silenced = round->kept;
                self->finishTeardown(
                    {{QStringLiteral("unmute"), round->error.isEmpty() ? QStringLiteral("0") : round->error}},
                    std::move(done));
            };
            for (const Silenced& s : self->silenced) {
                const auto it = std::find_if(streams->begin(), streams->end(), [&](const SoundStream& st) {
                    return detail_OtherAudioSilencer::sameStream(s, st);
                });
                if (it == streams->end())
                    continue; // gone, or the index now belongs to another program's stream
                ++round->outstanding;
                self->server->setStreamMute(s.index, false, *self->queue,
                                            [round, s, step](SoundResult<void> r) mutable {
                                                if (!r && r.error() != SoundServerError::NoSuchEntity) {
                                                    round->kept.push_back(s);
                                                    if (round->error.isEmpty())
                                                        round->error = toText(r.error());
                                                }
                                                step();
                                            });
            }
            step();
        });
    }
    void finishTeardown(DiagFields record, std::function<void(DiagFields)> done) {
        saveRecord();
        if (silenced.empty())
            retries = 0;
        done(std::move(record));
    }

    // --- build ---
    void build(const QString& out, std::function<void(Result)> done) {
        if (!isWanted())
            return done(Result::Unwanted);
        if (holding)
            return done(Result::Holding);
        const Duration started = Scheduler::current().uptime();
        DiagFields record{{QStringLiteral("out"), out},
                          {QStringLiteral("list"), QStringLiteral("-")},
                          {QStringLiteral("mute"), QStringLiteral("-")}};
        auto afterLeftovers = [self = shared_from_this(), started, done](DiagFields record) mutable {
            self->server->playingStreams(
                *self->queue, [self, started, record, done = std::move(done)](
                                  SoundResult<std::vector<SoundStream>> streams) mutable {
                    if (!streams) {
                        record[QStringLiteral("list")] = toText(streams.error());
                        return self->fail(QStringLiteral("list"), std::move(record), std::nullopt, started,
                                          std::move(done));
                    }
                    record[QStringLiteral("list")] = QStringLiteral("0");
                    self->muteOthers(*streams, [self, started, record,
                                                done = std::move(done)](QString error, int count) mutable {
                        record[QStringLiteral("mute")] = error.isEmpty() ? QStringLiteral("0") : error;
                        record[QStringLiteral("streams")] = QString::number(count);
                        if (!error.isEmpty()) {
                            self->teardown(
                                [self, started, record, done = std::move(done)](DiagFields rollback) mutable {
                                    self->fail(QStringLiteral("mute"), std::move(record), rollback, started,
                                               std::move(done));
                                });
                            return;
                        }
                        self->holding = true;
                        record[QStringLiteral("ms")] = detail_OtherAudioSilencer::ms(started);
                        qCInfo(lcFremdtonSperre).noquote()
                            << QStringLiteral("Hält: ") + detail_OtherAudioSilencer::render(record);
                        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("fremdton_hold"), record);
                        done(Result::Holding);
                    });
                });
        };
        if (silenced.empty())
            return afterLeftovers(std::move(record));
        teardown([self = shared_from_this(), started, record, afterLeftovers, done](DiagFields rest) mutable {
            if (!self->silenced.empty())
                return self->fail(QStringLiteral("rest"), std::move(record), rest, started, std::move(done));
            for (const auto& [k, v] : rest)
                record[QStringLiteral("rest_") + k] = v;
            afterLeftovers(std::move(record));
        });
    }

    // Mutes every playing stream of another program that is not muted yet (a mute someone else
    // set stays theirs). Answers the first error (empty when none) and how many were muted.
    void muteOthers(const std::vector<SoundStream>& streams, std::function<void(QString, int)> done) {
        const qint64 own = server->ownProcessId();
        std::vector<Silenced> targets;
        for (const SoundStream& s : streams) {
            if (s.muted || (s.pid && *s.pid == own))
                continue;
            Silenced target{s.index, s.pid};
            if (std::find(silenced.begin(), silenced.end(), target) == silenced.end())
                targets.push_back(target);
        }
        if (targets.empty())
            return done({}, 0);
        // Recorded before the mutes: a crash in between still finds them.
        silenced.insert(silenced.end(), targets.begin(), targets.end());
        saveRecord();
        struct Round {
            int outstanding = 0;
            int muted = 0;
            QString error;
            std::vector<Silenced> gone;
        };
        auto round = std::make_shared<Round>();
        round->outstanding = int(targets.size());
        for (const Silenced& t : targets) {
            server->setStreamMute(
                t.index, true, *queue, [self = shared_from_this(), round, t, done](SoundResult<void> r) {
                    if (r)
                        ++round->muted;
                    // A refused mute left the stream as it was; only a mute without an answer may
                    // have landed and stays recorded for the unmute.
                    else if (r.error() != SoundServerError::TimedOut)
                        round->gone.push_back(t);
                    if (!r && r.error() != SoundServerError::NoSuchEntity && round->error.isEmpty())
                        round->error = toText(r.error());
                    if (--round->outstanding > 0)
                        return;
                    if (!round->gone.empty()) {
                        std::erase_if(self->silenced, [&](const Silenced& s) {
                            return std::find(round->gone.begin(), round->gone.end(), s) != round->gone.end();
                        });
                        self->saveRecord();
                    }
                    done(round->error, round->muted);
                });
        }
    }

    void fail(const QString& stage, DiagFields record, std::optional<DiagFields> rollback, Duration started,
              std::function<void(Result)> done) {
        record[QStringLiteral("fail")] = stage;
        if (rollback)
            for (const auto& [k, v] : *rollback)
                record[QStringLiteral("rb_") + k] = v;
        const bool rest = !silenced.empty();
        if (rest)
            record[QStringLiteral("rest")] = QStringLiteral("1");
        record[QStringLiteral("ms")] = detail_OtherAudioSilencer::ms(started);
        qCWarning(lcFremdtonSperre).noquote()
            << QStringLiteral("Anlegen gescheitert: ") + detail_OtherAudioSilencer::render(record);
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("fremdton_fail"), record);
        if (rest)
            planRetry();
        done(Result::Failed);
    }

    // --- release and background attempts ---
    void release(const QString& out, bool waiting, std::function<void()> done) {
        holding = false;
        if (silenced.empty())
            return done();
        const Duration started = Scheduler::current().uptime();
        teardown(
            [self = shared_from_this(), out, waiting, started, done = std::move(done)](DiagFields record) {
                record[QStringLiteral("out")] = out;
                record[QStringLiteral("sofort")] = waiting ? QStringLiteral("1") : QStringLiteral("0");
                record[QStringLiteral("ms")] = detail_OtherAudioSilencer::ms(started);
                self->report(std::move(record));
                done();
            });
    }
    void report(DiagFields record) {
        const bool rest = !silenced.empty();
        if (rest) {
            record[QStringLiteral("rest")] = QStringLiteral("1");
            qCWarning(lcFremdtonSperre).noquote()
                << QStringLiteral("Abbau unvollständig, ein Rest bleibt: ") +
                       detail_OtherAudioSilencer::render(record);
        } else {
            qCInfo(lcFremdtonSperre).noquote()
                << QStringLiteral("Frei: ") + detail_OtherAudioSilencer::render(record);
        }
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("fremdton_free"), record);
        if (rest)
            planRetry();
    }
    void planRetry() {
        if (retryPlanned || retries > kMaxRetries - 1)
            return;
        retryPlanned = true;
        Scheduler::current().after(*queue, kRetryDelay, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->enqueue([self](std::function<void()> next) { self->retry(std::move(next)); });
        });
    }
    void retry(std::function<void()> next) {
        retryPlanned = false;
        if (holding)
            return next();
        if (silenced.empty()) {
            retries = 0;
            return next();
        }
        ++retries;
        const Duration started = Scheduler::current().uptime();
        teardown([self = shared_from_this(), started, next = std::move(next)](DiagFields record) {
            record[QStringLiteral("out")] = QStringLiteral("-");
            record[QStringLiteral("wdh")] = QString::number(self->retries);
            record[QStringLiteral("ms")] = detail_OtherAudioSilencer::ms(started);
            self->report(std::move(record));
            next();
        });
    }

    // Streams that began playing during a hold are silenced as well.
    void catchUp(std::function<void()> next) {
        if (!holding || !isWanted())
            return next();
        server->playingStreams(*queue, [self = shared_from_this(), next = std::move(next)](
                                           SoundResult<std::vector<SoundStream>> streams) mutable {
            if (!streams || !self->holding)
                return next();
            self->muteOthers(*streams, [next = std::move(next)](QString, int) { next(); });
        });
    }
};

OtherAudioSilencer::OtherAudioSilencer(UserDefaults& defaults, std::shared_ptr<SoundServer> server,
                                       const OutputRoute& route)
    : work_(std::make_shared<Work>(defaults, std::move(server))), route_(route) {
    if (work_->server)
        connect(work_->server.get(), &SoundServer::changed, this, [this](SoundServer::Watch what) {
            if (what != SoundServer::Watch::PlayingStreams || !watchId_)
                return;
            work_->enqueue([w = work_](std::function<void()> next) { w->catchUp(std::move(next)); });
        });
}

OtherAudioSilencer::~OtherAudioSilencer() {
    watchNewStreams(false);
}

void OtherAudioSilencer::hold(std::function<void(bool)> done) {
    if (active_)
        return;
    used_ = true;
    active_ = true;
    const int generation = ++generation_;
    waiting_ = std::move(done);
    const QString out = route_.lastRouteLabel();
    work_->setWanted(true);
    watchNewStreams(true);
    work_->enqueue([work = work_, out, self = QPointer(this), generation](std::function<void()> next) {
        work->build(out, [self, generation, next = std::move(next)](Result result) {
            MainQueue::instance().post([self, generation, result] {
                if (self)
                    self->deliver(generation, result);
            });
            next();
        });
    });
}

void OtherAudioSilencer::deliver(int generation, Result result) {
    if (generation != generation_)
        return;
    auto done = std::exchange(waiting_, nullptr);
    switch (result) {
    case Result::Holding:
        if (done)
            done(true);
        break;
    case Result::Failed:
        active_ = false;
        work_->setWanted(false);
        watchNewStreams(false);
        if (done)
            done(false);
        break;
    case Result::Unwanted:
        break;
    }
}

void OtherAudioSilencer::release() {
    if (!active_)
        return;
    active_ = false;
    ++generation_;
    waiting_ = nullptr;
    const QString out = route_.lastRouteLabel();
    work_->setWanted(false);
    watchNewStreams(false);
    work_->enqueue(
        [work = work_, out](std::function<void()> next) { work->release(out, false, std::move(next)); });
}

void OtherAudioSilencer::releaseWaiting() {
    if (!used_)
        return;
    active_ = false;
    ++generation_;
    waiting_ = nullptr;
    const QString out = route_.lastRouteLabel();
    work_->setWanted(false);
    watchNewStreams(false);
    auto latch = std::make_shared<Latch>(1);
    work_->enqueue([work = work_, out, latch](std::function<void()> next) {
        work->release(out, true, [latch, next = std::move(next)] {
            latch->countDown();
            next();
        });
    });
    if (!Scheduler::current().wait(*latch, kWaitingReleaseBudget)) {
        qCWarning(lcFremdtonSperre).noquote()
            << QStringLiteral("Abbau nicht binnen Frist bestätigt – er läuft weiter.");
        ZVDiag::shared().log(
            DiagCategory::audio, QStringLiteral("fremdton_free"),
            {{QStringLiteral("out"), out}, {QStringLiteral("sofort"), QStringLiteral("timeout")}});
    }
}

void OtherAudioSilencer::launchRestore() {
    work_->enqueue([work = work_](std::function<void()> next) {
        work->loadRecord();
        if (work->silenced.empty())
            return next();
        const Duration started = Scheduler::current().uptime();
        work->teardown([work, started, next = std::move(next)](DiagFields record) {
            record[QStringLiteral("out")] = QStringLiteral("-");
            record[QStringLiteral("launch")] = QStringLiteral("1");
            record[QStringLiteral("ms")] = detail_OtherAudioSilencer::ms(started);
            work->report(std::move(record));
            next();
        });
    });
}

void OtherAudioSilencer::afterQueued(std::function<void(bool, std::size_t)> fn) {
    work_->enqueue([work = work_, fn = std::move(fn)](std::function<void()> next) {
        fn(work->holding, work->silenced.size());
        next();
    });
}

void OtherAudioSilencer::watchNewStreams(bool on) {
    if (!on) {
        if (watchId_)
            work_->server->unwatch(std::exchange(watchId_, 0));
        return;
    }
    if (watchId_)
        return;
    watchId_ = work_->server->watch(SoundServer::Watch::PlayingStreams);
}

} // namespace zv
