#pragma once
// The HID side of one class of dictation device: the first matching device is the active one, and
// further devices of the class are ignored while it is there. Each adoption gets a new
// generation, which tags everything handed to the main thread, so a report or removal of a device
// that has gone since is recognised there and dropped. Only jobs on `queue` touch the state.

#include "platform/hid/HidManager.h"

#include <QByteArray>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

namespace zv {

class DispatchQueue;

struct HidActiveDevice {
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<HidDevice> active;
    std::optional<QUuid> generation;

    // Makes `device` the active one when none is, and answers its new generation; nothing when
    // another device is already active.
    std::optional<QUuid> adopt(const std::shared_ptr<HidDevice>& device) {
        if (active)
            return std::nullopt;
        active = device;
        generation = QUuid::createUuid();
        return generation;
    }
    // Forgets `device` when it is the active one, answering the generation it had.
    std::optional<QUuid> release(const std::shared_ptr<HidDevice>& device) {
        if (device != active || !generation)
            return std::nullopt;
        active.reset();
        return std::exchange(generation, std::nullopt);
    }
    // The generation of `device` when it is the active one.
    std::optional<QUuid> generationOf(const std::shared_ptr<HidDevice>& device) const {
        return device && device == active ? generation : std::nullopt;
    }
    // A report without its leading report-id byte (numbered reports carry one).
    static QByteArray payload(std::uint8_t reportId, QByteArray report) {
        if (reportId != 0 && !report.isEmpty())
            report.remove(0, 1);
        return report;
    }
};

} // namespace zv
