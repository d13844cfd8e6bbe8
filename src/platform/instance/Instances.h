#pragma once
// The other running copies of this program in the user's session, and the requests one copy
// sends another: quit, show the main window, open a URL. A copy registers itself so that later
// starts find it; every request travels only between verified copies of the same program run
// by the same user.

#include "platform/PlatformChoice.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zv {

struct InstancePeer {
    std::int64_t pid = -1;
    // The process's start in clock ticks since boot: orders starts and tells a process from a
    // later one with the same pid.
    std::uint64_t startTime = 0;
    // Its program file was replaced or removed on disk after it started.
    bool replaced = false;
    bool operator==(const InstancePeer&) const = default;
};

class Instances : public QObject {
    Q_OBJECT
public:
    ~Instances() override = default;

    // Registers this process so that later starts find it, and from then on emits the other
    // copies' requests. False when it cannot register.
    virtual bool listen() = 0;
    // Leaves the registry; requests no longer arrive.
    virtual void stopListening() = 0;

    // The other registered copies, ordered by pid.
    virtual std::vector<InstancePeer> others() = 0;
    // True once that process (the same start) has ended.
    virtual bool isTerminated(const InstancePeer& peer) = 0;
    // The polite request: the copy quits the way the user's quit does. True when it was sent.
    virtual bool requestQuit(const InstancePeer& peer) = 0;
    // Ends the process at once.
    virtual bool forceQuit(const InstancePeer& peer) = 0;
    virtual bool requestShowMainWindow(const InstancePeer& peer) = 0;
    virtual bool openURL(const InstancePeer& peer, const QUrl& url) = 0;

    virtual InstancePeer self() const = 0;

    // Requests from other copies, on the main thread.
Q_SIGNALS:
    void quitRequested();
    void showMainWindowRequested();
    void openURLRequested(const QUrl& url);
};

// Real: a registry folder in XDG_RUNTIME_DIR with one local socket per running copy.
std::shared_ptr<Instances> makeInstances(PlatformChoice choice);

} // namespace zv
