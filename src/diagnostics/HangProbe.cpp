#include "diagnostics/HangProbe.h"

#include "diagnostics/TelemetryDefaults.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zv {

namespace detail_HangProbe {

bool beingTraced() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

std::uint64_t ns(Duration d) {
    return std::uint64_t(std::max<std::int64_t>(d.count(), 0));
}

} // namespace detail_HangProbe

HangProbe* HangProbe::shared() {
    return SharedInstance<HangProbe>::get();
}

HangProbe::HangProbe(Config config) : config_(std::move(config)) {
    if (!config_.defaults)
        config_.defaults = telemetryDefaults();
}

HangProbe::~HangProbe() {
    *alive_ = false;
    if (queue_)
        queue_->sync([] {});
}

bool HangProbe::startIfEnabled() {
    if (!config_.defaults->boolValue(QLatin1String(kEnabledKey)).value_or(false))
        return false;
    start();
    return true;
}

void HangProbe::start() {
    if (queue_)
        return;
    queue_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.hangprobe"));
    queue_->async([this, alive = alive_] {
        if (*alive)
            step();
    });
}

void HangProbe::step() {
    if (countdown_ <= 0) {
        const bool on = config_.defaults->boolValue(QLatin1String(kEnabledKey)).value_or(false);
        if (on != enabled_)
            setEnabled(on);
        if (!enabled_) {
            Scheduler::current().after(*queue_, kIdlePoll, [this, alive = alive_] {
                if (*alive)
                    step();
            });
            return;
        }
        countdown_ = 49;
    } else {
        --countdown_;
    }
    const Duration now = Scheduler::current().uptime();
    Duration spanStart;
    {
        std::lock_guard guard(lock_);
        spanStart = stats_.spanStart;
    }
    // Only the time of a capture is kept: stacks are not sampled here.
    if (spanStart.count() != 0 && now - spanStart > kCaptureThreshold && now - lastCapture_ > kMinCaptureGap)
        lastCapture_ = Scheduler::current().uptime();
    if (now - lastFlush_ > kFlushInterval) {
        flush(false);
        lastFlush_ = Scheduler::current().uptime();
    }
    Scheduler::current().after(*queue_, kActivePoll, [this, alive = alive_] {
        if (*alive)
            step();
    });
}

void HangProbe::afterWaiting() {
    const Duration now = Scheduler::current().uptime();
    std::lock_guard guard(lock_);
    stats_.spanStart = now;
}

void HangProbe::beforeWaiting() {
    const Duration now = Scheduler::current().uptime();
    std::lock_guard guard(lock_);
    if (stats_.spanStart.count() == 0)
        return;
    const std::uint64_t busy = detail_HangProbe::ns(now - stats_.spanStart);
    stats_.frameCount += 1;
    stats_.sumBusyNs += busy;
    stats_.maxBusyNs = std::max(stats_.maxBusyNs, busy);
    if (busy >= 16000000) {
        ++stats_.over16;
        if (busy >= 33000000) {
            ++stats_.over33;
            if (busy >= 50000000) {
                ++stats_.over50;
                if (busy >= 100000000)
                    ++stats_.over100;
            }
        }
    }
    stats_.spanStart = Duration{0};
}

HangProbe::Stats HangProbe::stats() const {
    std::lock_guard guard(lock_);
    return stats_;
}

QString HangProbe::stamp() const {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          Scheduler::current().wallNow().time_since_epoch())
                          .count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void HangProbe::setEnabled(bool on) {
    enabled_ = on;
    if (on) {
        installObserver();
        lastFlush_ = Scheduler::current().uptime();
        lastCapture_ = Duration{0};
        append(QStringLiteral("\n=== HangProbe SCHARF ") + stamp() + QStringLiteral(" – Release, Debugger=") +
               (detail_HangProbe::beingTraced() ? QStringLiteral("ja") : QStringLiteral("nein")) +
               QStringLiteral(", PID ") + QString::number(::getpid()) + QStringLiteral(" ===\n"));
    } else {
        flush(true);
        removeObserver();
        append(QStringLiteral("=== HangProbe aus ") + stamp() + QStringLiteral(" ===\n"));
    }
}

void HangProbe::flush(bool final) {
    Stats s;
    {
        std::lock_guard guard(lock_);
        s = stats_;
        const Duration spanStart = stats_.spanStart;
        stats_ = Stats{};
        stats_.spanStart = spanStart;
    }
    if (!final && aggregates_.empty() && s.over16 == 0)
        return;
    const std::uint64_t avg = s.frameCount == 0 ? 0 : s.sumBusyNs / std::uint64_t(s.frameCount) / 1000000;
    QStringList lines;
    lines << QStringLiteral("[%1] Frames=%2 maxBusy=%3ms avg=%4ms  >16=%5 >33=%6 >50=%7 >100=%8")
                 .arg(stamp())
                 .arg(s.frameCount)
                 .arg(s.maxBusyNs / 1000000)
                 .arg(avg)
                 .arg(s.over16)
                 .arg(s.over33)
                 .arg(s.over50)
                 .arg(s.over100);
    std::vector<const Aggregate*> sorted;
    for (const auto& [key, a] : aggregates_)
        sorted.push_back(&a);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->count > b->count; });
    for (std::size_t i = 0; i < sorted.size() && i < 6; ++i) {
        lines << QStringLiteral("  ⟂ HÄNGER ×%1 (maxBusy %2ms):")
                     .arg(sorted[i]->count)
                     .arg(sorted[i]->maxBusyMs);
        lines << QStringLiteral("      ") + sorted[i]->stack;
    }
    aggregates_.clear();
    append(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

QString HangProbe::logPath() {
    if (!logPath_) {
        logPath_ =
            config_.logPath ? *config_.logPath : ZVDiag::defaultFolder() + QStringLiteral("/HangProbe.log");
        if (!logPath_->isEmpty()) {
            const int fd = ::open(QFile::encodeName(*logPath_).constData(),
                                  O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return *logPath_;
}

void HangProbe::append(const QString& text) {
    const QString path = logPath();
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    const QByteArray bytes = text.toUtf8();
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(written);
    ::close(fd);
}

void HangProbe::installObserver() {
    std::weak_ptr<bool> alive = alive_;
    MainQueue::instance().post([this, alive] {
        if (!alive.lock() || !*alive.lock() || observer_)
            return;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(
            QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread());
        if (!dispatcher)
            return;
        observer_ = std::make_shared<QObject>();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, observer_.get(), [this, alive] {
            if (auto a = alive.lock(); a && *a)
                afterWaiting();
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, observer_.get(), [this, alive] {
            if (auto a = alive.lock(); a && *a)
                beforeWaiting();
        });
    });
}

void HangProbe::removeObserver() {
    std::weak_ptr<bool> alive = alive_;
    MainQueue::instance().post([this, alive] {
        if (auto a = alive.lock(); a && *a)
            observer_.reset();
    });
    std::lock_guard guard(lock_);
    stats_.spanStart = Duration{0};
}

} // namespace zv
