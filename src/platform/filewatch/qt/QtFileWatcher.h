#pragma once

#include "platform/filewatch/FileWatcher.h"

#include <QFileSystemWatcher>

namespace zv {

// The kernel's file notifications (inotify) through Qt's watcher.
class QtFileWatcher final : public FileWatcher {
public:
    QtFileWatcher();
    void watch(const QStringList& paths) override;

private:
    QFileSystemWatcher watcher_;
};

} // namespace zv
