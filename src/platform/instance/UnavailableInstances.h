#pragma once

#include "platform/instance/Instances.h"

namespace zv {

// No registry: nothing is found, nothing registers, no request is sent.
class UnavailableInstances final : public Instances {
public:
    bool listen() override { return false; }
    void stopListening() override {}
    std::vector<InstancePeer> others() override { return {}; }
    bool isTerminated(const InstancePeer&) override { return true; }
    bool requestQuit(const InstancePeer&) override { return false; }
    bool forceQuit(const InstancePeer&) override { return false; }
    bool requestShowMainWindow(const InstancePeer&) override { return false; }
    bool openURL(const InstancePeer&, const QUrl&) override { return false; }
    InstancePeer self() const override { return {}; }
};

} // namespace zv
