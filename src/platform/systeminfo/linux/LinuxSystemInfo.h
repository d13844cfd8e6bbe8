#pragma once

#include "platform/systeminfo/SystemInfo.h"

#include <QHash>

#include <functional>
#include <optional>

namespace zv {

// Reads os-release(5), the firmware's vendor and product name, and which graphics devices the
// kernel offers (/dev/dri).
class LinuxSystemInfo final : public SystemInfo {
public:
    // Whether the display server offers direct rendering; nullopt when no display server answers
    // (a Wayland session or none at all).
    using DirectRenderingProbe = std::function<std::optional<bool>()>;

    explicit LinuxSystemInfo(QString osReleasePath = QStringLiteral("/etc/os-release"),
                             QString dmiDirectory = QStringLiteral("/sys/class/dmi/id"),
                             QString driDirectory = QStringLiteral("/dev/dri"),
                             DirectRenderingProbe directRendering = {});
    QString osName() const override { return name_; }
    QString osVersion() const override { return version_; }
    QString model() const override { return model_; }
    bool rendersInSoftware() const override;

    // KEY=value lines of an os-release file; values may be quoted ('…' literally, "…" with
    // backslash escapes). Comments and malformed lines are skipped.
    static QHash<QString, QString> parseOsRelease(const QByteArray& text);

private:
    QString name_;
    QString version_;
    QString model_;
    QString driDirectory_;
    DirectRenderingProbe directRendering_;
};

// Asks the X server named by the environment whether it offers DRI3 or DRI2; nullopt without one.
std::optional<bool> x11OffersDirectRendering();

} // namespace zv
