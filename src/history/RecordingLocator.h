#pragma once
// Where a kept recording lies now.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class RecordingLocator {
public:
    virtual ~RecordingLocator() = default;
    // The file of the kept recording `keptName` that plays (none: unknown), answered later on the
    // main thread; not at all when `context` is gone by then.
    virtual void locate(const QString& keptName, QObject* context,
                        std::function<void(std::optional<QString>)> answer) = 0;
};

} // namespace zv
