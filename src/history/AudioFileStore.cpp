#include "history/AudioFileStore.h"

#include "audio/DictationRecorderFiles.h"
#include "audio/HeldRecordings.h"
#include "audio/SideRecording.h"
#include "base/ReferenceDate.h"
#include "base/Uuid.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "foundation/Scheduler.h"
#include "history/Log.h"
#include "platform/audiofile/AudioFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zv {

namespace detail_AudioFileStore {

// The largest recording read whole: hours of speech.
constexpr qint64 kMaxRecordingBytes = qint64(1) << 30;

QByteArray enc(const QString& path) {
    return QFile::encodeName(path);
}

// Entry facts without following a link in the last component.
struct Entry {
    bool exists = false;
    bool regular = false;
    std::int64_t size = -1;
    std::optional<WallTime> modified;
    std::optional<WallTime> created;
};

// A file's stamp can name any year (a copied or restored file); it is clamped like every stored date.
WallTime fromTimestamp(std::int64_t sec, std::uint32_t nsec) {
    return wallTimeFromUnixSeconds(std::chrono::seconds(sec), std::chrono::nanoseconds(nsec));
}

Entry examine(const QString& path) {
    Entry e;
    struct statx st {};
    if (::statx(AT_FDCWD, enc(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) !=
        0)
        return e;
    e.exists = true;
    e.regular = S_ISREG(st.stx_mode);
    if (st.stx_mask & STATX_SIZE)
        e.size = std::int64_t(st.stx_size);
    if (st.stx_mask & STATX_MTIME)
        e.modified = fromTimestamp(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    if (st.stx_mask & STATX_BTIME)
        e.created = fromTimestamp(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
    return e;
}

bool exists(const QString& path) {
    return examine(path).exists;
}

void removeQuietly(const QString& path) {
    ::unlink(enc(path).constData());
}

// Entries of a folder, hidden ones included; none when it cannot be listed.
std::optional<QStringList> list(const QString& folder) {
    DIR* dir = ::opendir(enc(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList out;
    const QDir base(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            out << base.filePath(name);
    }
    ::closedir(dir);
    return out;
}

QString stem(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString pathWithoutExtension(const QString& path) {
    const QFileInfo info(path);
    return QDir(info.path()).filePath(stem(path));
}

QString extension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString newUuid() {
    return QString::fromStdString(makeUuidText());
}

WallTime now() {
    return Scheduler::current().clock().wall();
}

} // namespace detail_AudioFileStore

AudioFileStore::AudioFileStore(Folders folders, std::shared_ptr<DispatchQueue> ioQueue,
                               std::shared_ptr<AudioFiles> audioFiles, std::shared_ptr<HeldRecordings> held)
    : ioQueue_(std::move(ioQueue)), audioFiles_(std::move(audioFiles)), held_(std::move(held)) {
    const QString bundle = folders.bundleIdentifier.isEmpty()
                               ? QString::fromLatin1(ApplicationPaths::kFallbackFolderName)
                               : folders.bundleIdentifier;
    tempPrefix_ = bundle + QStringLiteral("-rec-");
    legacyTemporaryDirectory_ = folders.legacyTemporaryDirectory;
    if (folders.applicationSupport && !folders.applicationSupport->isEmpty()) {
        const QDir support(*folders.applicationSupport);
        audioDirectory_ = support.filePath(QStringLiteral("audio"));
        temporaryDirectory_ = support.filePath(QStringLiteral("recordings"));
        makePrivateDirectory(*audioDirectory_);
        makePrivateDirectory(temporaryDirectory_);
        if (!folders.runtimeDirectory.isEmpty())
            spareDirectory_ = QDir(folders.runtimeDirectory).filePath(bundle + QStringLiteral("-recordings"));
    } else {
        // Never a shared temporary folder: other users could read the dictation or plant files
        // that a later scan would offer for upload.
        temporaryDirectory_ = QDir(folders.runtimeDirectory).filePath(bundle + QStringLiteral("-recordings"));
        makePrivateDirectory(temporaryDirectory_);
        qCWarning(lcAudioFiles).noquote()
            << QStringLiteral("Application Support nicht verfügbar – Audio-Mitschnitt deaktiviert.");
    }
    ioQueue_->post([this] {
        if (!audioDirectory_)
            return;
        const auto entries = detail_AudioFileStore::list(*audioDirectory_);
        if (!entries)
            return;
        QSet<QString> names;
        for (const QString& path : *entries)
            names.insert(QFileInfo(path).fileName());
        startupAudioFilenames_ = std::move(names);
    });
}

AudioFileStore::~AudioFileStore() {
    // Work already queued refers to this store: let it finish first.
    if (!ioQueue_->isCurrent())
        ioQueue_->sync([] {});
}

void AudioFileStore::scheduleLegacyCleanup(bool soleInstance) {
    if (soleInstance)
        ioQueue_->post([this] { removeLegacyCaptures(); });
}

void AudioFileStore::removeLegacyCaptures() {
    if (!legacyTemporaryDirectory_)
        return;
    const auto entries = detail_AudioFileStore::list(*legacyTemporaryDirectory_);
    if (!entries)
        return;
    for (const QString& path : *entries) {
        if (QFileInfo(path).fileName().startsWith(QStringLiteral("zelvantone-rec-")))
            detail_AudioFileStore::removeQuietly(path);
    }
}

QStringList AudioFileStore::captureDirectories() const {
    QStringList folders{temporaryDirectory_};
    if (!spareDirectory_.isEmpty() && spareDirectory_ != temporaryDirectory_)
        folders << spareDirectory_;
    if (legacyTemporaryDirectory_ && *legacyTemporaryDirectory_ != temporaryDirectory_)
        folders << *legacyTemporaryDirectory_;
    return folders;
}

QString AudioFileStore::makeCaptureURL(std::optional<std::int64_t> userID) const {
    const QString tag = userID && *userID >= 1 ? QStringLiteral("u%1-").arg(*userID) : QString();
    return QDir(temporaryDirectory_)
        .filePath(tempPrefix_ + tag + detail_AudioFileStore::newUuid() + QStringLiteral(".m4a"));
}

std::optional<QString> AudioFileStore::idFromStem(const QString& stem) const {
    if (!stem.startsWith(tempPrefix_) || stem.size() < 36)
        return std::nullopt;
    const auto bytes = parseUuid(stem.right(36).toStdString());
    if (!bytes)
        return std::nullopt;
    return QString::fromStdString(uuidText(*bytes));
}

std::optional<QString> AudioFileStore::dictationID(const QString& recordingURL) const {
    return idFromStem(detail_AudioFileStore::stem(recordingURL));
}

std::optional<std::int64_t> AudioFileStore::parseCaptureName(const QString& fileName) const {
    if (!fileName.startsWith(tempPrefix_))
        return std::nullopt;
    const QString rest = fileName.mid(tempPrefix_.size());
    if (rest.isEmpty() || rest.front() != QLatin1Char('u'))
        return std::nullopt;
    qsizetype end = 1;
    while (end < rest.size() && rest[end].isDigit())
        ++end;
    if (end == 1 || end >= rest.size() || rest[end] != QLatin1Char('-'))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = rest.mid(1, end - 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString AudioFileStore::keptFileName(const QString& captureURL, const QString& dictationID) {
    const QString ext = detail_AudioFileStore::extension(captureURL);
    return dictationID + QLatin1Char('.') + (ext.isEmpty() ? QStringLiteral("m4a") : ext);
}

QString AudioFileStore::sidecarURL(const QString& recordingURL) {
    return recordingSideFile(recordingURL);
}

void AudioFileStore::removeSidecar(const QString& recordingURL) {
    detail_AudioFileStore::removeQuietly(sidecarURL(recordingURL));
}

QStringList AudioFileStore::captureFiles(const QSet<QString>& dictationIDs) {
    QStringList out;
    if (dictationIDs.isEmpty())
        return out;
    for (const QString& folder : captureDirectories()) {
        const auto entries = detail_AudioFileStore::list(folder);
        if (!entries)
            continue;
        for (const QString& path : *entries) {
            const auto id = idFromStem(detail_AudioFileStore::stem(path));
            if (id && dictationIDs.contains(*id))
                out << path;
        }
    }
    return out;
}

bool AudioFileStore::opensAsAudio(const QString& path) {
    const auto entry = detail_AudioFileStore::examine(path);
    if (!entry.regular || !audioFiles_)
        return false;
    const auto probe = probeAudioFile(*audioFiles_, path);
    return probe && probe->frames >= 1;
}

bool AudioFileStore::copyInto(const QString& source, const QString& destination, QString* error) {
    using namespace detail_AudioFileStore;
    // Copy to a private temporary file in the target folder, then rename: the kept file appears
    // whole or not at all.
    const QString temp =
        QDir(QFileInfo(destination).path())
            .filePath(QStringLiteral(".%1.tmp-%2").arg(QFileInfo(destination).fileName(), newUuid()));
    // Only a regular file is copied: a pipe in the recording's place is not waited on.
    const int in = ::open(enc(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat sourceStat {};
    if (::fstat(in, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ::close(in);
        return false;
    }
    const int out = ::open(enc(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || ::write(out, buffer, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    if (ok && ::fsync(out) != 0)
        ok = false;
    const int savedErrno = errno;
    ::close(in);
    ::close(out);
    if (ok && ::rename(enc(temp).constData(), enc(destination).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(ok ? errno : savedErrno));
    removeQuietly(temp);
    return false;
}

std::expected<std::optional<QString>, AudioFileStore::FileError>
AudioFileStore::finalize(const QString& captureURL, const QString& dictationID) {
    using namespace detail_AudioFileStore;
    // A recording still only in memory is no capture to keep yet, nor one that is gone.
    if (!writeHeld(captureURL))
        return std::unexpected(FileError{ENOSPC, QStringLiteral("Aufnahme noch nicht geschrieben.")});
    if (!exists(captureURL))
        return std::optional<QString>();
    if (!audioDirectory_)
        return std::unexpected(FileError{513, QStringLiteral("Keine Schreibberechtigung.")});
    const auto probe = audioFiles_
                           ? probeAudioFile(*audioFiles_, captureURL)
                           : std::expected<AudioFileProbe, AudioFileError>(std::unexpected(AudioFileError{}));
    if (!probe)
        return std::unexpected(FileError{probe.error().code, probe.error().description});
    if (probe->frames < 1) {
        qCWarning(lcAudioFiles).noquote() << QStringLiteral("finalize verwirft leere Audiodatei.");
        removeQuietly(captureURL);
        return std::optional<QString>();
    }
    const QString name = keptFileName(captureURL, dictationID);
    const QString destination = QDir(*audioDirectory_).filePath(name);
    if (startupAudioFilenames_)
        startupAudioFilenames_->remove(name);
    QString error;
    if (!copyInto(captureURL, destination, &error)) {
        qCWarning(lcAudioFiles).noquote() << QStringLiteral("finalize fehlgeschlagen: %1").arg(error);
        return std::unexpected(FileError{EIO, error});
    }
    return std::optional<QString>(name);
}

void AudioFileStore::settleCapture(const QString& captureURL, const std::optional<QString>& keptName,
                                   bool recorded) {
    using namespace detail_AudioFileStore;
    if (recorded) {
        if (keptName && audioDirectory_ && !opensAsAudio(QDir(*audioDirectory_).filePath(*keptName)))
            return;
        removeQuietly(captureURL);
        removeSidecar(captureURL);
        return;
    }
    if (keptName && audioDirectory_)
        removeQuietly(QDir(*audioDirectory_).filePath(*keptName));
}

bool AudioFileStore::appendAudioCopy(const QString& captureURL, const QString& dictationID) {
    using namespace detail_AudioFileStore;
    if (!writeHeld(captureURL))
        return false;
    if (!exists(captureURL))
        return true;
    if (!audioDirectory_)
        return false;
    const QString name = keptFileName(captureURL, dictationID);
    const QString destination = QDir(*audioDirectory_).filePath(name);
    if (!opensAsAudio(destination)) {
        if (!opensAsAudio(captureURL))
            return false;
        if (startupAudioFilenames_)
            startupAudioFilenames_->remove(name);
        QString error;
        if (!copyInto(captureURL, destination, &error)) {
            qCWarning(lcAudioFiles).noquote()
                << QStringLiteral("Nachtrag der Audiokopie fehlgeschlagen: %1").arg(error);
            return false;
        }
        if (!opensAsAudio(destination))
            return false;
    }
    removeQuietly(captureURL);
    if (exists(captureURL))
        return false;
    removeSidecar(captureURL);
    return true;
}

std::optional<QByteArray> AudioFileStore::readAudioData(const QString& recordingURL) {
    if (!opensAsAudio(recordingURL))
        return std::nullopt;
    auto bytes = readRegularFile(recordingURL, detail_AudioFileStore::kMaxRecordingBytes);
    if (!bytes)
        return std::nullopt;
    return *bytes;
}

void AudioFileStore::locate(const QString& keptName, QObject* context,
                            std::function<void(std::optional<QString>)> answer) {
    run<std::optional<QString>>([keptName](AudioFileStore& store) { return store.playableURL(keptName); },
                                context, std::move(answer));
}

std::optional<QString> AudioFileStore::playableURL(const QString& keptName) {
    if (!audioDirectory_)
        return std::nullopt;
    const QString kept = QDir(*audioDirectory_).filePath(keptName);
    if (opensAsAudio(kept))
        return kept;
    for (const QString& path : captureFiles({detail_AudioFileStore::stem(keptName)})) {
        if (detail_AudioFileStore::extension(path) != QLatin1String("json") && opensAsAudio(path))
            return path;
    }
    return std::nullopt;
}

std::map<QString, QString> AudioFileStore::keepHeldAtQuit() {
    if (!held_ || held_->count() == 0)
        return {};
    held_->writeHeld();
    if (held_->count() == 0 || spareDirectory_.isEmpty() || !makePrivateDirectory(spareDirectory_))
        return {};
    std::map<QString, QString> moved = held_->writeHeldInto(spareDirectory_);
    for (const auto& [from, to] : moved) {
        // The rescue context goes along; the old one is for a recording no longer there.
        if (const auto context = readRescueContext(from))
            writeFileAtomically(sidecarURL(to), json::compact(encodeRescueContext(*context)));
        removeSidecar(from);
    }
    return moved;
}

std::optional<QString> AudioFileStore::keepTextForRecovery(const QString& recordingURL, const QString& text) {
    using namespace detail_AudioFileStore;
    if (!exists(recordingURL))
        return std::nullopt;
    RescueContext context = readRescueContext(recordingURL).value_or(RescueContext{});
    context.partial = text;
    const QByteArray bytes = json::compact(encodeRescueContext(context));
    if (writeFileAtomically(sidecarURL(recordingURL), bytes))
        return recordingURL;
    // No room beside the recording: both go to the spare folder, whole, or stay as they are.
    if (spareDirectory_.isEmpty() || QFileInfo(recordingURL).absolutePath() == spareDirectory_ ||
        !makePrivateDirectory(spareDirectory_))
        return std::nullopt;
    const QString moved = QDir(spareDirectory_).filePath(QFileInfo(recordingURL).fileName());
    QString error;
    if (!copyInto(recordingURL, moved, &error))
        return std::nullopt;
    if (!writeFileAtomically(sidecarURL(moved), bytes)) {
        removeQuietly(moved);
        return std::nullopt;
    }
    removeQuietly(recordingURL);
    removeSidecar(recordingURL);
    return moved;
}

bool AudioFileStore::writeHeld(const QString& captureURL) {
    if (!held_ || held_->count() == 0)
        return true;
    held_->writeHeld();
    return !held_->holds(captureURL);
}

void AudioFileStore::discardCapture(const QString& captureURL) {
    ioQueue_->post([this, captureURL] {
        if (held_)
            held_->forget(captureURL);
        detail_AudioFileStore::removeQuietly(captureURL);
        removeSidecar(captureURL);
    });
}

bool AudioFileStore::deleteRecording(const QString& recordingURL) {
    using namespace detail_AudioFileStore;
    if (held_)
        held_->forget(recordingURL);
    if (::unlink(enc(recordingURL).constData()) != 0 && exists(recordingURL))
        return false;
    removeSidecar(recordingURL);
    return true;
}

std::optional<RescueContext> AudioFileStore::readRescueContext(const QString& recordingURL) {
    const auto bytes = readRegularFile(sidecarURL(recordingURL), 1 << 20);
    if (!bytes)
        return std::nullopt;
    return decodeRescueContext(*bytes);
}

void AudioFileStore::writeRescueContext(const QString& recordingURL, std::optional<RescueContext> seed,
                                        std::function<void(RescueContext&)> update) {
    ioQueue_->post([this, recordingURL, seed = std::move(seed), update = std::move(update)] {
        if (!detail_AudioFileStore::exists(recordingURL))
            return;
        std::optional<RescueContext> value = readRescueContext(recordingURL);
        if (!value)
            value = seed;
        if (!value)
            return;
        if (update)
            update(*value);
        const auto written =
            writeFileAtomically(sidecarURL(recordingURL), json::compact(encodeRescueContext(*value)));
        if (!written)
            qCWarning(lcAudioFiles).noquote()
                << QStringLiteral("Rettungskontext nicht geschrieben: %1").arg(describe(written.error()));
    });
}

std::optional<AudioFileStore::RecoveryCandidate>
AudioFileStore::recoveryCandidate(const QString& recordingURL) {
    using namespace detail_AudioFileStore;
    const auto entry = examine(recordingURL);
    if (!entry.regular || !audioFiles_)
        return std::nullopt;
    const auto probe = probeAudioFile(*audioFiles_, recordingURL);
    if (!probe || probe->frames < 1 || entry.size < 0 || probe->sampleRate <= 0)
        return std::nullopt;
    RecoveryCandidate c;
    c.url = recordingURL;
    c.byteSize = entry.size;
    c.estimatedSeconds = double(probe->frames) / probe->sampleRate;
    c.overCap = entry.size > kOverCapBytes;
    c.createdAt = entry.created.value_or(entry.modified.value_or(now()));
    return c;
}

AudioFileStore::RecoveryScan AudioFileStore::scanForRecovery(std::optional<std::int64_t> userID) {
    using namespace detail_AudioFileStore;
    RecoveryScan scan;
    const WallTime scanTime = now();
    for (const QString& folder : captureDirectories()) {
        const auto entries = list(folder);
        if (!entries)
            continue;
        for (const QString& path : *entries) {
            const QString name = QFileInfo(path).fileName();
            if (!name.startsWith(tempPrefix_))
                continue;
            const auto tag = parseCaptureName(name);
            if (tag && (!userID || *tag != *userID))
                continue;
            const Entry entry = examine(path);
            if (extension(path) == QLatin1String("json")) {
                const QString base = pathWithoutExtension(path);
                bool hasRecording = false;
                for (const QString& other : *entries) {
                    if (other != path && pathWithoutExtension(other) == base) {
                        hasRecording = true;
                        break;
                    }
                }
                if (!hasRecording && entry.regular)
                    removeQuietly(path);
                continue;
            }
            // Links and special files are never offered: only our own regular files are recordings.
            if (!entry.regular)
                continue;
            if (entry.modified && scanTime - *entry.modified < kRecentWrite) {
                scan.skippedRecent = true;
                continue;
            }
            if (auto candidate = recoveryCandidate(path)) {
                scan.candidates.push_back(*candidate);
                continue;
            }
            if (entry.size >= kMarkMinimumBytes) {
                const QByteArray attr(kUnreadableMark);
                char value = 0;
                const bool marked = ::lgetxattr(enc(path).constData(), attr.constData(), &value, 1) >= 0;
                if (!marked) {
                    const char one = 0x01;
                    if (::lsetxattr(enc(path).constData(), attr.constData(), &one, 1, 0) == 0)
                        Q_EMIT telemetryCounted(QStringLiteral("audio_recovery_unreadable"));
                }
            }
            scan.unreadable.push_back({path, entry.created.value_or(entry.modified.value_or(scanTime))});
        }
    }
    std::stable_sort(
        scan.candidates.begin(), scan.candidates.end(),
        [](const RecoveryCandidate& a, const RecoveryCandidate& b) { return a.createdAt > b.createdAt; });
    return scan;
}

void AudioFileStore::deleteKeptFiles(const QStringList& keptNames) {
    if (keptNames.isEmpty() || !audioDirectory_)
        return;
    QSet<QString> ids;
    for (const QString& name : keptNames) {
        detail_AudioFileStore::removeQuietly(QDir(*audioDirectory_).filePath(name));
        ids.insert(detail_AudioFileStore::stem(name));
    }
    for (const QString& path : captureFiles(ids))
        detail_AudioFileStore::removeQuietly(path);
}

void AudioFileStore::removeOrphanedRecordings(QSet<QString> namesToKeep) {
    if (!audioDirectory_)
        return;
    ioQueue_->post([this, namesToKeep = std::move(namesToKeep)] {
        if (!startupAudioFilenames_)
            return;
        const QSet<QString> listed = std::move(*startupAudioFilenames_);
        startupAudioFilenames_.reset();
        for (const QString& name : listed) {
            if (!namesToKeep.contains(name))
                detail_AudioFileStore::removeQuietly(QDir(*audioDirectory_).filePath(name));
        }
    });
}

bool AudioFileStore::removeCaptureFiles() {
    using namespace detail_AudioFileStore;
    bool allGone = true;
    const WallTime wipeTime = now();
    for (const QString& folder : captureDirectories()) {
        const auto entries = list(folder);
        if (!entries) {
            // A capture folder that exists but cannot be listed may still hold recordings.
            if (exists(folder))
                allGone = false;
            continue;
        }
        for (const QString& path : *entries) {
            if (!QFileInfo(path).fileName().startsWith(tempPrefix_))
                continue;
            const Entry entry = examine(path);
            if (entry.modified && wipeTime - *entry.modified < kRecentWrite) {
                allGone = false;
                continue;
            }
            removeQuietly(path);
            if (exists(path))
                allGone = false;
        }
    }
    return allGone;
}

bool AudioFileStore::removeRawCaptures() {
    using namespace detail_AudioFileStore;
    if (!audioDirectory_)
        return true;
    const QString raw =
        QDir(QFileInfo(*audioDirectory_).path()).filePath(QString::fromLatin1(SideRecording::kFolderName));
    if (!exists(raw))
        return true;
    const auto entries = list(raw);
    if (!entries)
        return false; // it exists but cannot be listed: its files may still be there
    for (const QString& path : *entries)
        removeQuietly(path);
    const auto left = list(raw);
    return !left || left->isEmpty();
}

bool AudioFileStore::wipeAllRecordings() {
    using namespace detail_AudioFileStore;
    if (held_)
        held_->forgetAll();
    const bool captures = removeCaptureFiles();
    const bool raw = removeRawCaptures();
    if (!audioDirectory_)
        return captures && raw;
    const auto entries = list(*audioDirectory_);
    if (!entries)
        return false; // an unlistable kept-file folder is not an emptied one
    for (const QString& path : *entries)
        removeQuietly(path);
    const auto left = list(*audioDirectory_);
    return captures && raw && (!left || left->isEmpty());
}

QSet<QString> AudioFileStore::missingFiles(const QSet<QString>& urls) {
    QSet<QString> missing;
    for (const QString& url : urls) {
        if (!detail_AudioFileStore::exists(url))
            missing.insert(url);
    }
    return missing;
}

bool AudioFileStore::copyForExport(const QString& source, const QString& destination) {
    using namespace detail_AudioFileStore;
    const auto same = [&] {
        const QString a = QFileInfo(source).canonicalFilePath();
        const QString b = QFileInfo(destination).canonicalFilePath();
        if (!a.isEmpty() && a == b)
            return true;
        struct stat sa {
        }, sb{};
        if (::stat(enc(source).constData(), &sa) != 0 || ::stat(enc(destination).constData(), &sb) != 0)
            return false;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    };
    if (same()) {
        qCWarning(lcAudioFiles).noquote()
            << QStringLiteral("Export verweigert: Ziel ist die Aufnahme selbst.");
        return false;
    }
    QString error;
    if (exists(destination)) {
        if (!audioDirectory_)
            return false;
        const QString ext = extension(source);
        const QString staging = QDir(*audioDirectory_)
                                    .filePath(QStringLiteral(".export-") + newUuid() +
                                              (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
        if (!copyInto(source, staging, &error)) {
            removeQuietly(staging);
            qCWarning(lcAudioFiles).noquote() << QStringLiteral("Export fehlgeschlagen: %1").arg(error);
            return false;
        }
        // Replacing keeps the user's chosen file name; the copy is written in full before it
        // takes the place of the old one.
        if (::rename(enc(staging).constData(), enc(destination).constData()) == 0)
            return true;
        QString copyError;
        const bool copied = copyInto(staging, destination, &copyError);
        removeQuietly(staging);
        if (copied)
            return true;
        qCWarning(lcAudioFiles).noquote() << QStringLiteral("Export fehlgeschlagen: %1").arg(copyError);
        return false;
    }
    if (!copyInto(source, destination, &error)) {
        qCWarning(lcAudioFiles).noquote() << QStringLiteral("Export fehlgeschlagen: %1").arg(error);
        return false;
    }
    return true;
}

bool AudioFileStore::exportCopy(const QString& keptName, const QString& destination) {
    const auto source = playableURL(keptName);
    if (!source) {
        qCWarning(lcAudioFiles).noquote()
            << QStringLiteral("exportCopy verweigert leere/ungültige Audiodatei.");
        return false;
    }
    return copyForExport(*source, destination);
}

bool AudioFileStore::exportRecording(const QString& recordingURL, const QString& destination) {
    if (!opensAsAudio(recordingURL))
        return false;
    return copyForExport(recordingURL, destination);
}

} // namespace zv
