#pragma once
// The recovery work outside the history that may still hold kept recordings (rescues, offers,
// restores): asked before the history deletes an old recording or wipes itself. Main thread only.

#include <QString>
#include <QStringList>

namespace zv {

class RecoveryWork {
public:
    virtual ~RecoveryWork() = default;
    // Whether a recording is still in use as a recovery source (the clean-up leaves it).
    virtual bool isRecoverySourceBusy(const QString& url) const = 0;
    // Stops all recovery work; answers the recordings it still holds.
    virtual QStringList resetRecoveryWork() = 0;
};

} // namespace zv
