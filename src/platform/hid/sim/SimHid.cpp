#include "platform/hid/sim/SimHid.h"

#include <algorithm>

namespace zv::sim {

namespace detail_SimHid {

struct ManagerState {
    std::vector<HidMatch> matching;
    std::shared_ptr<HidManagerClient> client;
    std::shared_ptr<Executor> queue;
    bool active = false;
    // Devices this manager has reported as matched and not yet as removed.
    std::vector<std::shared_ptr<SimHidDevice>> seen;
};

} // namespace detail_SimHid

struct SimHidBus::Shared {
    std::mutex mutex;
    HidStatus openStatus = 0;
    std::vector<std::shared_ptr<SimHidDevice>> devices;
    std::vector<std::shared_ptr<detail_SimHid::ManagerState>> managers;

    // Under the lock.
    void offer(const std::shared_ptr<detail_SimHid::ManagerState>& m,
               const std::shared_ptr<SimHidDevice>& dev) {
        const auto& s = dev->identity();
        if (!m->active || !m->queue ||
            !hidMatches(m->matching, s.vendorID, s.productID, s.usagePage, s.usage))
            return;
        m->seen.push_back(dev);
        if (auto client = m->client)
            m->queue->post([client, dev] { client->hidDeviceMatched(dev); });
    }
};

namespace detail_SimHid {

class SimHidManager final : public HidManager {
public:
    explicit SimHidManager(std::shared_ptr<SimHidBus::Shared> bus)
        : bus_(std::move(bus)), state_(std::make_shared<ManagerState>()) {}
    ~SimHidManager() override { close(); }

    void setDeviceMatching(std::vector<HidMatch> matching) override {
        std::lock_guard lock(bus_->mutex);
        state_->matching = std::move(matching);
    }
    void setClient(std::shared_ptr<HidManagerClient> client) override {
        std::lock_guard lock(bus_->mutex);
        state_->client = std::move(client);
    }
    void setQueue(std::shared_ptr<Executor> queue) override {
        std::lock_guard lock(bus_->mutex);
        state_->queue = std::move(queue);
    }
    HidStatus open() override {
        std::lock_guard lock(bus_->mutex);
        return bus_->openStatus;
    }
    void activate() override {
        std::lock_guard lock(bus_->mutex);
        if (state_->active)
            return;
        state_->active = true;
        bus_->managers.push_back(state_);
        for (const auto& dev : bus_->devices)
            bus_->offer(state_, dev);
    }
    void close() override {
        std::lock_guard lock(bus_->mutex);
        state_->active = false;
        std::erase(bus_->managers, state_);
    }

private:
    std::shared_ptr<SimHidBus::Shared> bus_;
    std::shared_ptr<ManagerState> state_;
};

} // namespace detail_SimHid

std::optional<std::int64_t> SimHidDevice::vendorID() const {
    return identity_.noVendorID ? std::nullopt : std::optional(identity_.vendorID);
}

std::optional<std::int64_t> SimHidDevice::productID() const {
    return identity_.noProductID ? std::nullopt : std::optional(identity_.productID);
}

HidStatus SimHidDevice::setOutputReport(std::uint8_t reportId, const QByteArray& data) {
    QByteArray wire(1, char(reportId));
    wire += data;
    std::optional<QByteArray> answer;
    std::shared_ptr<SimHidBus> bus;
    {
        std::lock_guard lock(mutex_);
        written_.push_back(wire);
        if (wire.size() == 2)
            if (const auto it = answers_.find(std::uint8_t(wire[1])); it != answers_.end()) {
                answer = it->second;
                bus = bus_.lock();
            }
    }
    if (answer && bus)
        bus->input(shared_from_this(), *answer);
    return 0;
}

std::vector<QByteArray> SimHidDevice::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void SimHidDevice::clearWritten() {
    std::lock_guard lock(mutex_);
    written_.clear();
}

void SimHidDevice::setAnswers(std::map<std::uint8_t, QByteArray> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
}

SimHidBus::SimHidBus() : d(std::make_shared<Shared>()) {}
SimHidBus::~SimHidBus() = default;

std::unique_ptr<HidManager> SimHidBus::makeManager() {
    return std::make_unique<detail_SimHid::SimHidManager>(d);
}

std::shared_ptr<SimHidDevice> SimHidBus::plug(SimHidDevice::Identity identity) {
    auto dev = std::make_shared<SimHidDevice>(std::move(identity));
    dev->bus_ = weak_from_this();
    std::lock_guard lock(d->mutex);
    d->devices.push_back(dev);
    for (const auto& m : d->managers)
        d->offer(m, dev);
    return dev;
}

void SimHidBus::unplug(const std::shared_ptr<SimHidDevice>& device) {
    std::lock_guard lock(d->mutex);
    std::erase(d->devices, device);
    for (const auto& m : d->managers) {
        const auto it = std::find(m->seen.begin(), m->seen.end(), device);
        if (it == m->seen.end())
            continue;
        m->seen.erase(it);
        if (auto client = m->client)
            m->queue->post([client, device] { client->hidDeviceRemoved(device); });
    }
}

void SimHidBus::input(const std::shared_ptr<SimHidDevice>& device, const QByteArray& report,
                      std::uint8_t reportId) {
    std::lock_guard lock(d->mutex);
    for (const auto& m : d->managers) {
        if (std::find(m->seen.begin(), m->seen.end(), device) == m->seen.end())
            continue;
        if (auto client = m->client)
            m->queue->post(
                [client, device, reportId, report] { client->hidInputReport(device, reportId, report); });
    }
}

void SimHidBus::setOpenStatus(HidStatus status) {
    std::lock_guard lock(d->mutex);
    d->openStatus = status;
}

std::size_t SimHidBus::activeManagers() const {
    std::lock_guard lock(d->mutex);
    return d->managers.size();
}

} // namespace zv::sim
