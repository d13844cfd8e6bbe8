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

// Whether the bounded reader follows a symbolic link in the path's last component.
enum class LinkPolicy { refuse, follow };

// The one way the program reads a whole file it did not just make itself: every file in the
// user's home or in another program's folder (configs, manifests, autostart entries, the stores
// of its own data folder). Only a regular file is read: a named pipe, a device or a socket in the
// file's place answers Unsafe at once, without waiting for a writer (the open does not block), and
// more than `maxBytes` answers TooLarge without reading on. A symbolic link in the last component
// answers Unsafe unless the caller asks to follow it; what a followed link leads to must be a
// regular file too. A missing file answers NotFound.
std::expected<QByteArray, FileError> readRegularFile(const QString& path, qint64 maxBytes,
                                                     LinkPolicy links = LinkPolicy::refuse);

} // namespace zv
