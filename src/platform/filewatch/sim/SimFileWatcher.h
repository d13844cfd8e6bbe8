#pragma once

#include "platform/filewatch/FileWatcher.h"

#include <QSet>

namespace zv::sim {

// Watches what it is asked to, existing or not; a test tells a change of a watched path.
class SimFileWatcher final : public FileWatcher {
public:
    void watch(const QStringList& paths) override {
        for (const QString& path : paths)
            watched_.insert(path);
    }
    bool watches(const QString& path) const { return watched_.contains(path); }
    // Tells that `path` changed when it is watched.
    void touch(const QString& path) {
        if (watched_.contains(path))
            Q_EMIT changed(path);
    }

private:
    QSet<QString> watched_;
};

} // namespace zv::sim
