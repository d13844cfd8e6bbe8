#pragma once
// The one way state files are written: a temporary file "<name>.tmp-<UUID>" in the same folder,
// fsync, rename over the target, fsync the folder. A crash leaves the old or the new file whole.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <expected>

namespace zv {

enum class FileError {
    CreateFailed,
    WriteFailed,
    SyncFailed,
    RenameFailed,
    ReadFailed,
    NotFound,
    TooLarge,
    Unsafe
};

QString describe(FileError error);

struct AtomicWriteOptions {
    bool ownerOnly = true; // mode 0600 (else 0644)
    // Stops after the temporary file is complete and synced, before the rename, leaving the
    // temporary file as a crash there would (answers RenameFailed). For checking what a crash
    // leaves behind.
    bool stopBeforeRename = false;
};

std::expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes,
                                                   const AtomicWriteOptions& options = {});

// Removes the temporary files "<name>.tmp-<UUID>" that writes interrupted by a kill or a crash
// left in `folder` and its sub-folders (a few levels deep, links not followed). Only files last
// changed at least a minute before `now` go, so a write in progress elsewhere keeps its file.
// Returns how many were removed.
int removeAtomicWriteLeftovers(const QString& folder, std::chrono::system_clock::time_point now);

// Reads a whole regular file without following a symlink in the last component. Opened without
// waiting (a named pipe in the file's place answers Unsafe at once); more than `maxBytes` answers
// TooLarge.
std::expected<QByteArray, FileError> readFileNoFollow(const QString& path, qint64 maxBytes = qint64(1) << 30);
// The same for a file of the user's that may be a link: the link is followed, and what it leads to
// must be a regular file too (never a device or a pipe).
std::expected<QByteArray, FileError> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace zv
