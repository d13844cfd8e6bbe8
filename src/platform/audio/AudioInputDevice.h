#pragma once
// An audio device that has input streams, as the device catalogue lists it.

#include <QString>

#include <cstdint>

namespace zv {

struct AudioInputDevice {
    // Stable for the life of the process; 0 is never a device.
    std::uint32_t id = 0;
    QString uid;
    QString name;
    bool isBuiltIn = false;
    bool isVirtual = false;
    bool operator==(const AudioInputDevice&) const = default;
};

// Whether any device at all (input or not) carries a UID.
enum class AudioDevicePresence { present, absent, unknown };

// Transport types of audio devices, as four-character codes.
namespace AudioTransport {
constexpr std::uint32_t fourcc(const char (&c)[5]) {
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}
inline constexpr std::uint32_t airPlay = fourcc("airp");
inline constexpr std::uint32_t bluetoothLE = fourcc("blea");
inline constexpr std::uint32_t builtIn = fourcc("bltn");
inline constexpr std::uint32_t bluetooth = fourcc("blue");
inline constexpr std::uint32_t continuityWired = fourcc("ccwd");
inline constexpr std::uint32_t continuityWireless = fourcc("ccwl");
inline constexpr std::uint32_t displayPort = fourcc("dprt");
inline constexpr std::uint32_t aggregate = fourcc("grup");
inline constexpr std::uint32_t hdmi = fourcc("hdmi");
inline constexpr std::uint32_t thunderbolt = fourcc("thun");
inline constexpr std::uint32_t usb = fourcc("usb ");
inline constexpr std::uint32_t virtualDevice = fourcc("virt");
} // namespace AudioTransport

} // namespace zv
