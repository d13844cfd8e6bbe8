// The HID layer: the simulated bus as drivers rely on it, report-ID detection from descriptors,
// and the hidraw backend against a kernel-made device (uhid) where the machine has /dev/uhid.

#include "foundation/DispatchQueue.h"
#include "platform/hid/linux/LinuxHid.h"
#include "platform/hid/sim/SimHid.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace zv::test {

namespace detail_HidTest {

// What a manager reported, in order, as text.
struct Seen final : HidManagerClient {
    std::mutex mutex;
    std::vector<std::string> events;
    // Replaces the text of an arrival.
    std::function<void(std::shared_ptr<HidDevice>)> matched;
    void add(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    void hidDeviceMatched(std::shared_ptr<HidDevice> d) override {
        if (matched)
            matched(d);
        else
            add("matched " + d->product().value_or(QString()).toStdString());
    }
    void hidDeviceRemoved(std::shared_ptr<HidDevice> d) override {
        add("removed " + d->product().value_or(QString()).toStdString());
    }
    void hidInputReport(std::shared_ptr<HidDevice>, std::uint8_t id, QByteArray r) override {
        add("input " + std::to_string(id) + " " + r.toHex(' ').toStdString());
    }
};

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace detail_HidTest

TEST(SimHidBus, MatchesArrivalsInputsAndRemovalsOnTheQueue) {
    using detail_HidTest::bytes;
    auto bus = std::make_shared<sim::SimHidBus>();
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-hid"));
    auto seen = std::make_shared<detail_HidTest::Seen>();
    auto early = bus->plug({0x0911, 1, QStringLiteral("early"), 0xFFA0, 1});
    auto other = bus->plug({0x0911, 2, QStringLiteral("other page"), 1, 4});
    auto manager = bus->makeManager();
    manager->setDeviceMatching({{0x0911, std::nullopt, 0xFFA0, std::nullopt}});
    manager->setClient(seen);
    manager->setQueue(queue);
    EXPECT_EQ(manager->open(), 0);
    manager->activate();
    auto late = bus->plug({0x0911, 3, QStringLiteral("late"), 0xFFA0, 1});
    bus->input(early, bytes({0x05, 0x01}), 0x05);
    bus->input(other, bytes({0x01})); // not matched: never reported
    bus->unplug(early);
    bus->unplug(other);
    scheduler().settle();
    EXPECT_EQ(seen->take(),
              (std::vector<std::string>{"matched early", "matched late", "input 5 05 01", "removed early"}));

    EXPECT_EQ(late->setOutputReport(0, bytes({0x02, 0x00})), 0);
    EXPECT_EQ(late->written(), (std::vector<QByteArray>{bytes({0x00, 0x02, 0x00})}));
    manager->close();
    bus->input(late, bytes({0x01}));
    scheduler().settle();
    EXPECT_TRUE(seen->take().empty());
}

TEST(LinuxHid, ReportIdsFromTheDescriptor) {
    using detail_HidTest::bytes;
    struct Case {
        const char* name;
        QByteArray descriptor;
        bool numbered;
    };
    const Case cases[] = {
        {"vendor page without IDs",
         bytes({0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x09, 0x81, 0x02, 0xC0}), false},
        {"keyboard with report ID 1",
         bytes({0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x81, 0x02, 0xC0}), true},
        // 0x85 inside another item's data is no report ID.
        {"0x85 as data", bytes({0x26, 0x85, 0x00, 0x81, 0x02}), false},
        {"long item skipped", bytes({0xFE, 0x02, 0x10, 0x85, 0x01, 0x81, 0x02}), false},
        {"truncated", bytes({0x26}), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinuxHidSystem::descriptorUsesReportIds(c.descriptor), c.numbered) << c.name;
}

TEST(LinuxHid, ManagerStartsAndStopsItsThreadsCleanly) {
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-hid-idle"));
    auto seen = std::make_shared<detail_HidTest::Seen>();
    auto manager = LinuxHidSystem().makeManager();
    // A vendor no device here has.
    manager->setDeviceMatching({{0x7FFF, std::nullopt, std::nullopt, std::nullopt}});
    manager->setClient(seen);
    manager->setQueue(queue);
    ASSERT_EQ(manager->open(), 0);
    manager->activate();
    manager->close(); // returns once the monitor thread has ended
    manager->close();
    scheduler().settle();
    EXPECT_TRUE(seen->take().empty());
}

// Managers of different devices look for their devices at the same time, each on its own thread:
// the device library's enumeration is shared by the whole process.
TEST(LinuxHid, ManagersOnTheirOwnThreadsLookForDevicesSideBySide) {
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-hid-side-by-side"));
    auto seen = std::make_shared<detail_HidTest::Seen>();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<HidManager>> managers;
        for (int i = 0; i < 6; ++i) {
            auto manager = LinuxHidSystem().makeManager();
            manager->setDeviceMatching({{0x7FFF, std::nullopt, std::nullopt, std::nullopt}});
            manager->setClient(seen);
            manager->setQueue(queue);
            ASSERT_EQ(manager->open(), 0);
            managers.push_back(std::move(manager));
        }
        for (auto& manager : managers)
            manager->activate();
        for (auto& manager : managers)
            manager->close();
    }
    scheduler().settle();
    EXPECT_TRUE(seen->take().empty());
}

// A device made by the kernel from user space: hidraw, hidapi and udev see it like a USB device.
TEST(LinuxHid, KernelDeviceIsMatchedReadWrittenAndRemoved) {
    if (!QFile::exists(QStringLiteral("/dev/uhid")))
        GTEST_SKIP() << "no /dev/uhid on this machine (a kernel node; not provided by any test wrapper)";
    const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        GTEST_SKIP() << "/dev/uhid cannot be opened here";
    const unsigned char descriptor[] = {0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                        0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x09, 0x09, 0x01,
                                        0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
    uhid_event create{};
    create.type = UHID_CREATE2;
    std::strcpy(reinterpret_cast<char*>(create.u.create2.name), "ZV Test SpeechMike");
    std::memcpy(create.u.create2.rd_data, descriptor, sizeof descriptor);
    create.u.create2.rd_size = sizeof descriptor;
    create.u.create2.bus = 0x03; // USB
    create.u.create2.vendor = 0x0911;
    create.u.create2.product = 0x0C1C;
    ASSERT_EQ(::write(fd, &create, sizeof create), ssize_t(sizeof create));

    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-hidraw"));
    auto seen = std::make_shared<detail_HidTest::Seen>();
    std::shared_ptr<HidDevice> device;
    std::mutex deviceMutex;
    seen->matched = [&](std::shared_ptr<HidDevice> d) {
        std::lock_guard lock(deviceMutex);
        device = d;
        seen->add("matched");
    };
    auto manager = LinuxHidSystem().makeManager();
    manager->setDeviceMatching({{0x0911, std::nullopt, 0xFFA0, std::nullopt}});
    manager->setClient(seen);
    manager->setQueue(queue);
    ASSERT_EQ(manager->open(), 0);
    manager->activate();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        std::lock_guard lock(deviceMutex);
        return device != nullptr;
    }));
    EXPECT_EQ(device->vendorID(), 0x0911);
    EXPECT_EQ(device->productID(), 0x0C1C);

    uhid_event input{};
    input.type = UHID_INPUT2;
    const unsigned char report[] = {0x80, 0, 0, 0, 0, 0, 0, 0x00, 0x01};
    std::memcpy(input.u.input2.data, report, sizeof report);
    input.u.input2.size = sizeof report;
    ASSERT_EQ(::write(fd, &input, sizeof input), ssize_t(sizeof input));
    std::vector<std::string> events;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        for (auto& e : seen->take())
            events.push_back(e);
        return events.size() >= 2;
    }));
    EXPECT_EQ(events[1], "input 0 80 00 00 00 00 00 00 00 01");

    // The report ID byte goes first on the wire; the kernel drops it for a device without IDs.
    EXPECT_EQ(device->setOutputReport(0, detail_HidTest::bytes({0x02, 0, 0, 0, 0, 0, 0, 0x30, 0})), 0);
    QByteArray written;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        uhid_event ev{};
        while (::read(fd, &ev, sizeof ev) > 0)
            if (ev.type == UHID_OUTPUT)
                written = QByteArray(reinterpret_cast<const char*>(ev.u.output.data), ev.u.output.size);
        return !written.isEmpty();
    }));
    EXPECT_TRUE(written.endsWith(detail_HidTest::bytes({0x02, 0, 0, 0, 0, 0, 0, 0x30, 0})));

    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    ASSERT_EQ(::write(fd, &destroy, sizeof destroy), ssize_t(sizeof destroy));
    EXPECT_TRUE(scheduler().pumpUntil([&] {
        const auto e = seen->take();
        return std::find(e.begin(), e.end(), std::string("removed ZV Test SpeechMike")) != e.end() ||
               std::any_of(e.begin(), e.end(),
                           [](const std::string& s) { return s.rfind("removed", 0) == 0; });
    }));
    manager->close();
    ::close(fd);
}

} // namespace zv::test
