#pragma once
// Where the app keeps its files. Code takes folders from here, never from the environment.

#include <QString>

namespace zv {

class ApplicationPaths {
public:
    // "ZelvanTone" is the folder name when the bundle has no identifier.
    static constexpr const char kFallbackFolderName[] = "ZelvanTone";

    explicit ApplicationPaths(QString bundleIdentifier = {});

    // $ZV_HOME, else $XDG_DATA_HOME (default ~/.local/share) / bundle identifier.
    // Created owner-only (0700) on first use.
    QString applicationSupport() const;
    // A sub-folder of applicationSupport(), created owner-only.
    QString supportSubfolder(const QString& name) const;
    // The user-defaults file of a suite (the bundle identifier by default).
    QString defaultsFile(const QString& suite = {}) const;
    // $XDG_RUNTIME_DIR when set and private, else a private folder below applicationSupport().
    QString runtimeDirectory() const;
    // Files that can be made again: $ZV_HOME/Caches, else $XDG_CACHE_HOME (default ~/.cache) /
    // bundle identifier. Not created here.
    QString cachesDirectory() const;
    // The user's home folder (the agent tools keep their files there).
    QString homeDirectory() const;

    const QString& bundleIdentifier() const { return bundleIdentifier_; }
    QString folderName() const;

private:
    QString bundleIdentifier_;
};

// Creates `path` and missing parents with mode 0700; true if it exists as a folder afterwards.
bool makePrivateDirectory(const QString& path);

} // namespace zv
