#pragma once
// The lid as the ACPI button driver reports it: `<root>/<LID>/state` holds a line such as
// "state:      open". The first lid folder in name order counts.

#include "platform/lid/LidSensor.h"

#include <QString>

namespace zv {

class AcpiLidSensor final : public LidSensor {
public:
    static constexpr const char* kDefaultRoot = "/proc/acpi/button/lid";
    explicit AcpiLidSensor(QString root = QString::fromLatin1(kDefaultRoot)) : root_(std::move(root)) {}
    std::optional<bool> isLidOpen() const override;

    // "open" or "closed" after the "state:" label; anything else tells nothing.
    static std::optional<bool> parseState(const QByteArray& contents);

private:
    QString root_;
};

} // namespace zv
