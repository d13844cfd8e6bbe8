#pragma once
// Tells the owner when the machine goes offline and when it is back, so that rescue work that
// waits for the network can be held back and resumed: true at once when a usable path appears,
// false only once the path has stayed unusable for 2 s, so that short drops report nothing.
// Path updates and the offline debounce run on the "at.qelto.zelvan.zodi.net-recovery" queue;
// every report is emitted as availabilityChanged on the main thread. Started once; never stopped.

#include "platform/network/NetworkPath.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

class DispatchQueue;

class NetworkRecoveryMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr auto kOfflineDebounce = std::chrono::milliseconds(2000);
    inline static const QString kQueueLabel = QStringLiteral("at.qelto.zelvan.zodi.net-recovery");

    explicit NetworkRecoveryMonitor(NetworkPathMonitor& path);
    ~NetworkRecoveryMonitor();

    // Starts watching; again does nothing.
    void start();
    bool isStarted() const { return started_; }

    struct State;

Q_SIGNALS:
    void availabilityChanged(bool online);

private:
    NetworkPathMonitor& path_;
    std::shared_ptr<DispatchQueue> queue_;
    std::shared_ptr<State> state_;
    bool started_ = false;
};

} // namespace zv
