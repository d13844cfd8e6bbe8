#include "foundation/AtomicFile.h"
#include "foundation/WriteRoom.h"

#include "base/ReferenceDate.h"
#include "base/Uuid.h"
#include "foundation/Log.h"

#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

QString describe(FileError error) {
    switch (error) {
    case FileError::CreateFailed:
        return QCoreApplication::translate("AtomicFile", "Datei konnte nicht angelegt werden");
    case FileError::WriteFailed:
        return QCoreApplication::translate("AtomicFile", "Datei konnte nicht geschrieben werden");
    case FileError::SyncFailed:
        return QCoreApplication::translate("AtomicFile", "Datei konnte nicht gesichert werden");
    case FileError::RenameFailed:
        return QCoreApplication::translate("AtomicFile", "Datei konnte nicht ersetzt werden");
    case FileError::ReadFailed:
        return QCoreApplication::translate("AtomicFile", "Datei konnte nicht gelesen werden");
    case FileError::NotFound:
        return QCoreApplication::translate("AtomicFile", "Datei nicht gefunden");
    case FileError::TooLarge:
        return QCoreApplication::translate("AtomicFile", "Datei ist zu groß");
    case FileError::Unsafe:
        return QCoreApplication::translate("AtomicFile", "Datei ist kein sicherer Ort");
    }
    return {};
}

namespace detail_AtomicFile {
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kUuidTextLength = 36;
constexpr int kLeftoverDepth = 4;
constexpr auto kLeftoverMinAge = std::chrono::minutes(1);

// "<name>.tmp-" followed by an upper-case UUID, as writeFileAtomically names its files.
bool isTemporaryName(std::string_view name) {
    if (name.size() <= kTempMarker.size() + kUuidTextLength)
        return false;
    const std::string_view uuid = name.substr(name.size() - kUuidTextLength);
    if (name.substr(name.size() - kUuidTextLength - kTempMarker.size(), kTempMarker.size()) != kTempMarker)
        return false;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char c = uuid[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

int removeLeftovers(int dirFd, int depth, std::chrono::system_clock::time_point cutoff) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth < kLeftoverDepth) {
                const int sub =
                    ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0)
                    removed += removeLeftovers(sub, depth + 1, cutoff);
            }
            continue;
        }
        const WallTime changed = wallTimeFromUnixSeconds(std::chrono::seconds(st.st_mtim.tv_sec));
        if (S_ISREG(st.st_mode) && isTemporaryName(name) && changed <= cutoff &&
            ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
            qCInfo(lcFiles).noquote()
                << "Übrig gebliebene temporäre Datei entfernt:" << QString::fromUtf8(name);
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

std::expected<QByteArray, FileError> readRegular(const QString& path, qint64 maxBytes, int openFlags);

void syncDirectory(const QByteArray& dir) {
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace detail_AtomicFile

std::expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                                   const AtomicWriteOptions& options) {
    const QFileInfo info(path);
    const QString tempPath = path + QStringLiteral(".tmp-") + QString::fromStdString(makeUuidText());
    const QByteArray nativeTemp = QFile::encodeName(tempPath);
    const QByteArray nativeTarget = QFile::encodeName(path);
    const mode_t mode = options.ownerOnly ? 0600 : 0644;

    const int fd = ::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        qCWarning(lcFiles).noquote() << "Temporäre Datei nicht anlegbar:" << info.fileName() << errno;
        return std::unexpected(FileError::CreateFailed);
    }
    // The umask must not widen or narrow what was asked for; a file whose mode cannot be set is
    // not written at all.
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(nativeTemp.constData());
        return std::unexpected(FileError::WriteFailed);
    }
    if (!detail_AtomicFile::writeAll(fd, bytes.constData(), bytes.size())) {
        ::close(fd);
        ::unlink(nativeTemp.constData());
        return std::unexpected(FileError::WriteFailed);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(nativeTemp.constData());
        return std::unexpected(FileError::SyncFailed);
    }
    ::close(fd);
    if (options.stopBeforeRename)
        return std::unexpected(FileError::RenameFailed);
    if (::rename(nativeTemp.constData(), nativeTarget.constData()) != 0) {
        ::unlink(nativeTemp.constData());
        return std::unexpected(FileError::RenameFailed);
    }
    detail_AtomicFile::syncDirectory(QFile::encodeName(info.absolutePath()));
    WriteRoom::noteWritten();
    return {};
}

int removeAtomicWriteLeftovers(const QString& folder, std::chrono::system_clock::time_point now) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    return detail_AtomicFile::removeLeftovers(fd, 0, now - detail_AtomicFile::kLeftoverMinAge);
}

std::expected<QByteArray, FileError> readRegularFile(const QString& path, qint64 maxBytes, LinkPolicy links) {
    return detail_AtomicFile::readRegular(path, maxBytes, links == LinkPolicy::refuse ? O_NOFOLLOW : 0);
}

std::expected<QByteArray, FileError> detail_AtomicFile::readRegular(const QString& path, qint64 maxBytes,
                                                                    int openFlags) {
    const QByteArray native = QFile::encodeName(path);
    // Only a regular file is opened at all: opening a device can do something of its own. The open
    // descriptor is checked again, as the path may have changed in between.
    struct stat first {};
    const int statFlags = (openFlags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(AT_FDCWD, native.constData(), &first, statFlags) == 0 && !S_ISREG(first.st_mode))
        return std::unexpected(FileError::Unsafe);
    // O_NONBLOCK: a FIFO in the file's place must not hold the reader until someone writes.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | openFlags);
    if (fd < 0)
        return std::unexpected(errno == ENOENT
                                   ? FileError::NotFound
                                   : (errno == ELOOP ? FileError::Unsafe : FileError::ReadFailed));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(FileError::Unsafe);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return std::unexpected(FileError::TooLarge);
    }
    QByteArray out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::unexpected(FileError::ReadFailed);
        }
        if (n == 0)
            break;
        out.append(buffer, n);
        if (out.size() > maxBytes) {
            ::close(fd);
            return std::unexpected(FileError::TooLarge);
        }
    }
    ::close(fd);
    return out;
}

} // namespace zv
