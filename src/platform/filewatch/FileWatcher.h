#pragma once
// Tells when a watched file or folder changes: a folder when an entry in it is added, removed or
// renamed, a file when it is written, replaced or removed. A path that does not exist is not
// watched; its owner asks again once it may exist. A file replaced by a rename is watched no
// more after its change is told: the owner asks again. Main thread only.

#include "platform/PlatformChoice.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace zv {

class FileWatcher : public QObject {
    Q_OBJECT

public:
    // Watches each path of `paths` that exists now, beside those watched already.
    virtual void watch(const QStringList& paths) = 0;

Q_SIGNALS:
    void changed(const QString& path);
};

std::shared_ptr<FileWatcher> makeFileWatcher(PlatformChoice choice);

} // namespace zv
