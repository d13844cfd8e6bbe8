#include "platform/filewatch/qt/QtFileWatcher.h"

#include <QFileInfo>

namespace zv {

QtFileWatcher::QtFileWatcher() {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatcher::changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatcher::changed);
}

void QtFileWatcher::watch(const QStringList& paths) {
    const QStringList files = watcher_.files();
    const QStringList folders = watcher_.directories();
    QStringList neu;
    for (const QString& path : paths)
        if (!files.contains(path) && !folders.contains(path) && !neu.contains(path) &&
            QFileInfo::exists(path))
            neu.append(path);
    if (!neu.isEmpty())
        watcher_.addPaths(neu);
}

} // namespace zv
