#include "platform/hid/linux/LinuxHid.h"

#include <QFile>
#include <QFileInfo>

#include <hidapi/hidapi.h>
#include <libudev.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace zv {

namespace detail_LinuxHid {

// How long a reader blocks before it looks at its stop flag.
constexpr int kReadSliceMs = 250;

bool initHidapi() {
    static const bool ok = hid_init() == 0;
    return ok;
}

// hidapi keeps the last error of enumerating and opening in one string for the whole process and
// replaces it without a lock in every hid_enumerate and hid_open_path: the managers' threads take
// turns for those calls.
std::mutex& hidapiGlobalMutex() {
    static std::mutex mutex;
    return mutex;
}

void nameThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

struct Found {
    std::int64_t vendorID = 0;
    std::int64_t productID = 0;
    std::optional<QString> product;
};

class LinuxHidDevice final : public HidDevice {
public:
    LinuxHidDevice(hid_device* handle, QByteArray path, const Found& found, bool numbered)
        : handle_(handle), path_(std::move(path)), found_(found), numbered_(numbered) {}
    ~LinuxHidDevice() override { closeHandle(); }

    std::optional<std::int64_t> vendorID() const override { return found_.vendorID; }
    std::optional<std::int64_t> productID() const override { return found_.productID; }
    std::optional<QString> product() const override { return found_.product; }

    HidStatus setOutputReport(std::uint8_t reportId, const QByteArray& data) override {
        QByteArray wire(1, char(reportId));
        wire += data;
        std::lock_guard lock(mutex_);
        if (!handle_)
            return kHidNoDevice;
        return hid_write(handle_, reinterpret_cast<const unsigned char*>(wire.constData()),
                         size_t(wire.size())) < 0
                   ? kHidNoDevice
                   : 0;
    }

    // Reader thread: the next report, an empty array after a quiet slice, nothing once the device failed.
    std::optional<QByteArray> read() {
        unsigned char buf[1024];
        hid_device* handle;
        {
            std::lock_guard lock(mutex_);
            handle = handle_;
        }
        if (!handle)
            return std::nullopt;
        const int n = hid_read_timeout(handle, buf, sizeof buf, kReadSliceMs);
        if (n < 0)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(buf), n);
    }

    void closeHandle() {
        std::lock_guard lock(mutex_);
        if (handle_)
            hid_close(handle_);
        handle_ = nullptr;
    }

    const QByteArray& path() const { return path_; }
    bool numbered() const { return numbered_; }

private:
    std::mutex mutex_;
    hid_device* handle_;
    QByteArray path_;
    Found found_;
    bool numbered_;
};

} // namespace detail_LinuxHid

bool LinuxHidSystem::descriptorUsesReportIds(const QByteArray& descriptor) {
    const auto* d = reinterpret_cast<const unsigned char*>(descriptor.constData());
    const qsizetype n = descriptor.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = d[i];
        if (b == 0xFE) { // long item: size byte, tag byte, data
            if (i + 1 >= n)
                break;
            i += 3 + d[i + 1];
            continue;
        }
        const int size = (b & 3) == 3 ? 4 : (b & 3);
        if ((b & 0xFC) == 0x84)
            return true;
        i += 1 + size;
    }
    return false;
}

namespace detail_LinuxHid {

class LinuxHidManager final : public HidManager {
public:
    ~LinuxHidManager() override { close(); }

    void setDeviceMatching(std::vector<HidMatch> matching) override { matching_ = std::move(matching); }
    void setClient(std::shared_ptr<HidManagerClient> client) override { client_ = std::move(client); }
    void setQueue(std::shared_ptr<Executor> queue) override { queue_ = std::move(queue); }

    HidStatus open() override {
        if (!initHidapi())
            return kHidNotPermitted;
        udev_ = udev_new();
        if (udev_)
            monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_) {
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
            if (udev_monitor_enable_receiving(monitor_) < 0) {
                udev_monitor_unref(monitor_);
                monitor_ = nullptr;
            }
        }
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Without a monitor devices present now are still served; only hot-plug is missing.
        return wake_ < 0 ? kHidNotPermitted : 0;
    }

    void activate() override {
        if (monitorThread_.joinable() || wake_ < 0)
            return;
        monitorThread_ = std::thread([this] { monitorLoop(); });
    }

    void close() override {
        stop_ = true;
        if (wake_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto w = ::write(wake_, &one, sizeof one);
        }
        if (monitorThread_.joinable())
            monitorThread_.join();
        std::map<QByteArray, Entry> entries;
        {
            std::lock_guard lock(mutex_);
            entries.swap(entries_);
        }
        for (auto& [path, e] : entries)
            stopEntry(e);
        if (monitor_)
            udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        if (udev_)
            udev_unref(udev_);
        udev_ = nullptr;
        if (wake_ >= 0)
            ::close(wake_);
        wake_ = -1;
    }

private:
    struct Entry {
        std::shared_ptr<LinuxHidDevice> device;
        std::shared_ptr<std::atomic<bool>> stop;
        std::thread reader;
    };

    void post(Job job) {
        if (queue_ && !stop_)
            queue_->post(std::move(job));
    }

    static void stopEntry(Entry& e) {
        *e.stop = true;
        if (e.reader.joinable())
            e.reader.join();
        e.device->closeHandle();
    }

    void monitorLoop() {
        nameThread("hid-monitor");
        rescan();
        while (!stop_) {
            pollfd fds[2] = {{wake_, POLLIN, 0}, {monitor_ ? udev_monitor_get_fd(monitor_) : -1, POLLIN, 0}};
            if (::poll(fds, monitor_ ? 2 : 1, -1) < 0)
                continue;
            if (stop_)
                break;
            if (fds[0].revents & POLLIN) {
                std::uint64_t v = 0;
                [[maybe_unused]] const auto r = ::read(wake_, &v, sizeof v);
            }
            if (monitor_ && (fds[1].revents & POLLIN))
                if (udev_device* dev = udev_monitor_receive_device(monitor_))
                    udev_device_unref(dev);
            rescan();
        }
    }

    // Monitor thread: adopts matching nodes that appeared, reports those that went away.
    void rescan() {
        std::map<QByteArray, Found> present;
        std::unique_lock hidapi(hidapiGlobalMutex());
        if (hid_device_info* list = hid_enumerate(0, 0)) {
            for (hid_device_info* i = list; i; i = i->next) {
                if (!hidMatches(matching_, i->vendor_id, i->product_id, i->usage_page, i->usage))
                    continue;
                Found f{i->vendor_id, i->product_id, std::nullopt};
                if (i->product_string && *i->product_string)
                    f.product = QString::fromWCharArray(i->product_string);
                present.emplace(QByteArray(i->path), f);
            }
            hid_free_enumeration(list);
        }
        hidapi.unlock();
        std::vector<Entry> gone;
        {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end();) {
                if (!present.count(it->first) || it->second.stop->load()) {
                    gone.push_back(std::move(it->second));
                    it = entries_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Entry& e : gone) {
            stopEntry(e);
            if (auto client = client_)
                post([client, dev = std::shared_ptr<HidDevice>(e.device)] { client->hidDeviceRemoved(dev); });
        }
        for (const auto& [path, found] : present) {
            {
                std::lock_guard lock(mutex_);
                if (entries_.count(path))
                    continue;
            }
            hid_device* handle = nullptr;
            {
                std::lock_guard lock(hidapiGlobalMutex());
                handle = hid_open_path(path.constData());
            }
            if (!handle)
                continue;
            QFile descriptor(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor")
                                 .arg(QFileInfo(QString::fromUtf8(path)).fileName()));
            const bool numbered = descriptor.open(QIODevice::ReadOnly) &&
                                  LinuxHidSystem::descriptorUsesReportIds(descriptor.readAll());
            Entry e{std::make_shared<LinuxHidDevice>(handle, path, found, numbered),
                    std::make_shared<std::atomic<bool>>(false),
                    {}};
            if (auto client = client_)
                post([client, dev = std::shared_ptr<HidDevice>(e.device)] { client->hidDeviceMatched(dev); });
            e.reader = std::thread([this, dev = e.device, stop = e.stop] { readLoop(dev, stop); });
            std::lock_guard lock(mutex_);
            entries_.emplace(path, std::move(e));
        }
    }

    void readLoop(std::shared_ptr<LinuxHidDevice> dev, std::shared_ptr<std::atomic<bool>> stop) {
        nameThread("hid-reader");
        while (!*stop) {
            const auto report = dev->read();
            if (!report) {
                // The node failed (unplugged): let the monitor report it.
                *stop = true;
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto w = ::write(wake_, &one, sizeof one);
                return;
            }
            if (report->isEmpty() || *stop)
                continue;
            const std::uint8_t id = dev->numbered() ? std::uint8_t(report->at(0)) : 0;
            if (auto client = client_)
                post([client, d = std::shared_ptr<HidDevice>(dev), id, bytes = *report] {
                    client->hidInputReport(d, id, bytes);
                });
        }
    }

    std::vector<HidMatch> matching_;
    std::shared_ptr<HidManagerClient> client_;
    std::shared_ptr<Executor> queue_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int wake_ = -1;
    std::atomic<bool> stop_{false};
    std::thread monitorThread_;
    std::mutex mutex_;
    std::map<QByteArray, Entry> entries_;
};

} // namespace detail_LinuxHid

std::unique_ptr<HidManager> LinuxHidSystem::makeManager() {
    return std::make_unique<detail_LinuxHid::LinuxHidManager>();
}

} // namespace zv
