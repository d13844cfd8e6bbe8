#pragma once
// What each button of the connected dictation devices does, for the key table of the module
// page and the setup card: rows by the kinds of device connected now, in a fixed order.

#include "devices/DictationDevice.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace zv {

struct DeviceKeyRow {
    QString button;
    QString function;
    bool operator==(const DeviceKeyRow&) const = default;
};

std::vector<DeviceKeyRow> deviceKeyRows(const std::vector<DictationDeviceProduct>& connected);
// {button, function} per row.
QVariantList deviceKeyRowList(const std::vector<DictationDeviceProduct>& connected);

// The "Gerät" row: the model label; without one, the name of the first connected product's kind
// ("SpeechMike" when nothing is connected).
QString deviceRowLabel(const std::optional<QString>& modelLabel,
                       const std::vector<DictationDeviceProduct>& connected);

} // namespace zv
