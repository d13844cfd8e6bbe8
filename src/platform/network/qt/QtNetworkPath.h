#pragma once
// The network path as Qt's network information backend reports it: usable when the backend
// says the machine is online.

#include "platform/network/NetworkPath.h"

#include <QObject>

#include <memory>

namespace zv {

class QtNetworkPathMonitor final : public NetworkPathMonitor {
public:
    QtNetworkPathMonitor();
    ~QtNetworkPathMonitor() override;
    // Without a loadable backend nothing is ever reported.
    void start(const std::shared_ptr<Executor>& queue, std::weak_ptr<NetworkPathListener> listener) override;
    // The backend loaded for this process ("glib", "networkmanager", …), or empty.
    static QString loadBackend();

private:
    std::unique_ptr<QObject> context_;
};

} // namespace zv
