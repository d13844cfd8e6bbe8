#pragma once
// A simulated HID bus, real settings and a dictation phase for the device drivers, with helpers to
// write reports and to record which intents fired.

#include "devices/DictationDeviceIntents.h"
#include "devices/DictationPhaseFeed.h"
#include "foundation/UserDefaults.h"
#include "platform/hid/sim/SimHid.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zv::test {

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline std::string hexOf(const QByteArray& b) {
    return b.toHex(' ').toStdString();
}

inline std::vector<std::string> hexOf(const std::vector<QByteArray>& list) {
    std::vector<std::string> out;
    for (const QByteArray& b : list)
        out.push_back(hexOf(b));
    return out;
}

// Which intents fired, in order.
struct IntentLog {
    std::vector<std::string> events;
    void attach(DictationDeviceIntents& i) {
        QObject::connect(&i, &DictationDeviceIntents::pressed, [this] { events.push_back("press"); });
        QObject::connect(&i, &DictationDeviceIntents::released, [this] { events.push_back("release"); });
        QObject::connect(&i, &DictationDeviceIntents::stopPressed, [this] { events.push_back("stop"); });
        QObject::connect(&i, &DictationDeviceIntents::assistantPressed,
                         [this] { events.push_back("assistant"); });
        QObject::connect(&i, &DictationDeviceIntents::nextFieldPressed, [this] { events.push_back("next"); });
        QObject::connect(&i, &DictationDeviceIntents::previousFieldPressed,
                         [this] { events.push_back("previous"); });
        QObject::connect(&i, &DictationDeviceIntents::anchorTogglePressed,
                         [this] { events.push_back("anchorToggle"); });
        QObject::connect(&i, &DictationDeviceIntents::anchorFocusPressed,
                         [this] { events.push_back("anchorFocus"); });
        QObject::connect(&i, &DictationDeviceIntents::disabledPressed, [this](DictationDeviceAction a) {
            events.push_back("disabled:" + std::to_string(int(a)));
        });
        QObject::connect(&i, &DictationDeviceIntents::lostWhileRecording,
                         [this] { events.push_back("lost"); });
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;
using Hex = std::vector<std::string>;

inline QStringList texts(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* t : list)
        out << QString::fromUtf8(t);
    return out;
}

class DeviceFixture : public ::testing::Test {
protected:
    void settle() { scheduler().settle(); }

    std::shared_ptr<sim::SimHidBus> bus = std::make_shared<sim::SimHidBus>();
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    SettingsStore settings{defaults};
    std::shared_ptr<DictationPhaseFeed> phase = std::make_shared<DictationPhaseFeed>();
};

inline sim::SimHidDevice::Identity powerMicIIIIdentity() {
    return {0x0554, 0x1001, QStringLiteral("PowerMic III"), 1, 0};
}
inline sim::SimHidDevice::Identity footIdentity(std::int64_t product = 0x1844) {
    return {0x0911, product, QStringLiteral("Foot Control"), 1, 4};
}
inline sim::SimHidDevice::Identity speechMikeIdentity() {
    return {0x0911, 0x0C1C, QStringLiteral("SpeechMike Premium"), 0xFFA0, 1};
}
inline sim::SimHidDevice::Identity powerMicIVIdentity() {
    return {0x0554, 0x0064, QStringLiteral("PowerMic 4"), 0xFFA0, 1};
}

} // namespace zv::test
