#include "diagnostics/ZVDiag.h"

#include "diagnostics/DiagnosticsExport.h"
#include "diagnostics/Log.h"
#include "diagnostics/StoreFailureReport.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetryUploader.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"

#include <QDateTime>
#include <QFile>
#include <QMetaMethod>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_ZVDiag {

// The largest log file the export takes.
constexpr qint64 kMaxLogFileBytes = qint64(1) << 30;

bool isAscii(const QString& s) {
    for (const QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Writes all of `bytes` to `fd`; false on any failure.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Opens the log file for appending, creating it owner-only: never through a link, never waiting
// on a pipe or device, and only a regular file. -1 when there is none to write to.
int openLogFile(const QByteArray& path) {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), flags);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.constData(), flags | O_CREAT, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The contents of a log file for the export; nothing unless a regular file stands there, since
// opening a pipe to read waits for a writer.
QByteArray readLogFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return readRegularFile(path, kMaxLogFileBytes).value_or(QByteArray());
}

// Hands the report to the log installed when it comes, as the buffer opens on its queue.
class SharedStoreFailureReport final : public StoreFailureReport {
public:
    void reportEarlierStoreFailure() override { ZVDiag::shared().recordSelfFailure(); }
};

} // namespace detail_ZVDiag

bool DiagKeyLess::operator()(const QString& a, const QString& b) const {
    if (detail_ZVDiag::isAscii(a) && detail_ZVDiag::isAscii(b))
        return a < b;
    const QList<uint> ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

ZVDiag& ZVDiag::shared() {
    if (ZVDiag* installed = SharedInstance<ZVDiag>::get())
        return *installed;
    static ZVDiag* unconfigured = new ZVDiag(Config{QString()}, noTelemetryRoute()); // kept for the process
    return *unconfigured;
}

StoreFailureReport& ZVDiag::storeFailureReport() {
    static detail_ZVDiag::SharedStoreFailureReport report;
    return report;
}

ZVDiag::ZVDiag() : ZVDiag(Config{}, noTelemetryRoute()) {}

ZVDiag::ZVDiag(Config config, TelemetryRoute& telemetry)
    : config_(std::move(config)), telemetry_(telemetry),
      ioQueue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.diag-io"))) {}

ZVDiag::~ZVDiag() {
    waitForIo();
    closeLogFile();
}

QString ZVDiag::defaultFolder() {
    return ApplicationPaths(AppInfo::current().bundleIdentifier)
        .supportSubfolder(QStringLiteral("Diagnostics"));
}

QString ZVDiag::folder() const {
    if (!config_.folder)
        return defaultFolder();
    if (!config_.folder->isEmpty())
        makePrivateDirectory(*config_.folder);
    return *config_.folder;
}

QString ZVDiag::categoryWord(Category category) {
    switch (category) {
    case Category::audio:
        return QStringLiteral("audio");
    case Category::stream:
        return QStringLiteral("stream");
    case Category::auth:
        return QStringLiteral("auth");
    case Category::insert:
        return QStringLiteral("insert");
    case Category::app:
        return QStringLiteral("app");
    case Category::milestone:
        return QStringLiteral("milestone");
    case Category::dictation:
        return QStringLiteral("dictation");
    }
    return QStringLiteral("app");
}

QString ZVDiag::lineBody(Category category, const QString& event, const DiagFields& fields) {
    const QString word = categoryWord(category);
    qsizetype size = word.size() + 1 + event.size();
    for (const auto& [key, value] : fields)
        size += 2 + key.size() + value.size();
    QString body;
    body.reserve(size);
    body += word;
    body += QLatin1Char('.');
    body += event;
    // Keys and values go in exactly as given: the file is for people, not for a parser.
    for (const auto& [key, value] : fields) {
        body += QLatin1Char(' ');
        body += key;
        body += QLatin1Char('=');
        body += value;
    }
    return body;
}

QString ZVDiag::stampPrefix(WallTime time) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    return QLatin1Char('[') + local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           QStringLiteral("] ");
}

void ZVDiag::log(Category category, const QString& event, const DiagFields& fields) {
    const WallTime now = Scheduler::current().wallNow();
    QString body = lineBody(category, event, fields);
    ioQueue_->async([this, now, body = std::move(body)] { writeLine(now, body); });
}

void ZVDiag::clear() {
    ioQueue_->async([this] {
        const QString dir = folder();
        if (dir.isEmpty())
            return;
        closeLogFile();
        QFile::remove(dir + QLatin1Char('/') + QLatin1String(kCurrentFileName));
        QFile::remove(dir + QLatin1Char('/') + QLatin1String(kPreviousFileName));
    });
}

void ZVDiag::record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope,
                    Settled committed, Settled dropped) {
    const DiagCategory category = event.category();
    const TelemetryCode code = event.code();
    const TelemetryFields fields = event.fields();

    DiagFields readable;
    for (const auto& [key, value] : fields)
        readable.emplace(key, value.readable);
    log(category, caseName(code), readable);

    TelemetryEnvelope env = envelope ? *envelope : TelemetryEnvelope::current();
    QString packed;
    for (const auto& [key, value] : fields) { // keys ascending
        if (!packed.isEmpty())
            packed += QLatin1Char(';');
        packed += key;
        packed += QLatin1Char('=');
        packed += value.packed;
    }
    const std::int64_t ts = std::chrono::duration_cast<std::chrono::milliseconds>(
                                Scheduler::current().wallNow().time_since_epoch())
                                .count();

    std::shared_ptr<TelemetryBuffer> buffer = telemetry_.buffer();
    if (buffer) {
        auto onCommitted = [committed = std::move(committed), telemetry = &telemetry_] {
            if (committed)
                committed();
            telemetry->scheduleIdleFlush();
        };
        buffer->insertEvent(ts, int(category) + 1, toRaw(code), std::move(packed), std::move(env),
                            std::move(onCommitted), std::move(dropped));
    } else if (dropped) {
        dropped();
    }

    if (event.isDictationEnd() && isSignalConnected(QMetaMethod::fromSignal(&ZVDiag::dictationEnded))) {
        MainQueue::instance().post([self = QPointer<ZVDiag>(this), event] {
            Q_ASSERT(MainQueue::instance().isCurrent());
            if (self)
                Q_EMIT self->dictationEnded(event);
        });
    }
}

void ZVDiag::count(TelemetryCounter counter) {
    if (std::shared_ptr<TelemetryBuffer> buffer = telemetry_.buffer())
        buffer->increment(counter);
    switch (counter) {
    case TelemetryCounter::insertNoTarget:
    case TelemetryCounter::insertSecureTarget:
    case TelemetryCounter::insertNoAx:
    case TelemetryCounter::insertNotFetched:
    case TelemetryCounter::cleanupDeadline:
        return; // their reporters record the event themselves, with details
    default:
        break;
    }
    if (const auto issue = fromRawValue<TelemetryEvent::ClientIssue>(rawValue(counter)))
        record(TelemetryEvent::ClientIssueEvent{*issue, std::nullopt, std::nullopt, std::nullopt});
}

void ZVDiag::recordSelfFailure() {
    record(TelemetryEvent::DiagSelfFail{});
}

void ZVDiag::exportText(std::function<void(QString)> completion) {
    ioQueue_->async([this, completion = std::move(completion)] {
        const QString dir = folder();
        QByteArray previous, current;
        if (!dir.isEmpty()) {
            previous = detail_ZVDiag::readLogFile(dir + QLatin1Char('/') + QLatin1String(kPreviousFileName));
            current = detail_ZVDiag::readLogFile(dir + QLatin1Char('/') + QLatin1String(kCurrentFileName));
        }
        completion(DiagnosticsExport::exportText(DiagnosticsExport::appDisplayName(), AppInfo::current(),
                                                 previous, current, Scheduler::current().wallNow()));
    });
}

void ZVDiag::onIoQueue(Job job) {
    ioQueue_->async(std::move(job));
}

void ZVDiag::waitForIo() {
    if (ioQueue_->isCurrent())
        return;
    ioQueue_->sync([] {});
}

QString ZVDiag::linePrefix(WallTime time) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const qint64 second = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (!stampSecond_ || *stampSecond_ != second) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        stampSecondText_ = QLatin1Char('[') + local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'.';
        stampSecond_ = second;
    }
    return stampSecondText_ + QString::number(ms - second * 1000).rightJustified(3, u'0') +
           QStringLiteral("] ");
}

void ZVDiag::writeLine(WallTime time, const QString& body) {
    const QString line = linePrefix(time) + body;
    qCInfo(lcDiag).noquote() << line;

    const QString dir = config_.folder ? *config_.folder : defaultFolder();
    if (dir.isEmpty())
        return;
    const QByteArray current = QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(kCurrentFileName));
    const QByteArray previous = QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(kPreviousFileName));

    struct stat st {};
    const bool standing = ::lstat(current.constData(), &st) == 0;
    if (standing && st.st_size > config_.maxFileBytes) {
        closeLogFile();
        ::unlink(previous.constData());
        ::rename(current.constData(), previous.constData());
    }
    // The file opened for an earlier line takes this one while it is still the file at its path;
    // anything else there (a new file, a link, a pipe, nothing) is opened, or refused, afresh.
    if (logFd_ >= 0 &&
        !(standing && std::uint64_t(st.st_dev) == logDevice_ && std::uint64_t(st.st_ino) == logInode_))
        closeLogFile();
    if (logFd_ < 0) {
        makePrivateDirectory(dir); // made again when missing
        logFd_ = detail_ZVDiag::openLogFile(current);
        struct stat opened {};
        if (logFd_ >= 0 && ::fstat(logFd_, &opened) == 0) {
            logDevice_ = std::uint64_t(opened.st_dev);
            logInode_ = std::uint64_t(opened.st_ino);
        }
    }

    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const int fd = logFd_;
    if (fd < 0) {
        // Whatever stands there (a pipe, a device, a link, a folder) gets no lines and never holds
        // up this queue; one warning per spell of trouble.
        if (!fileUnusableReported_)
            qCWarning(lcDiag).noquote() << QStringLiteral("Diagnoseprotokoll %1 ist keine schreibbare Datei; "
                                                          "Zeilen gehen nur ins Systemprotokoll.")
                                               .arg(QLatin1String(kCurrentFileName));
        fileUnusableReported_ = true;
        return;
    }
    fileUnusableReported_ = false;
    detail_ZVDiag::writeAll(fd, bytes);
}

void ZVDiag::closeLogFile() {
    if (logFd_ >= 0)
        ::close(logFd_);
    logFd_ = -1;
}

} // namespace zv
