#pragma once

#include "platform/systeminfo/SystemInfo.h"

#include <QHash>

#include <memory>
#include <optional>

namespace zv {

// Whether the display server offers direct rendering; nullopt when no display server answers
// (a Wayland session or none at all).
class DirectRenderingProbe {
public:
    virtual ~DirectRenderingProbe() = default;
    virtual std::optional<bool> directRendering() const = 0;
};

// Asks the X server named by the environment whether it offers DRI3 or DRI2.
class X11DirectRenderingProbe final : public DirectRenderingProbe {
public:
    std::optional<bool> directRendering() const override;
};

// Reads os-release(5), the firmware's vendor and product name, and which graphics devices the
// kernel offers (/dev/dri).
class LinuxSystemInfo final : public SystemInfo {
public:
    explicit LinuxSystemInfo(QString osReleasePath = QStringLiteral("/etc/os-release"),
                             QString dmiDirectory = QStringLiteral("/sys/class/dmi/id"),
                             QString driDirectory = QStringLiteral("/dev/dri"),
                             std::shared_ptr<const DirectRenderingProbe> directRendering =
                                 std::make_shared<X11DirectRenderingProbe>());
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
    std::shared_ptr<const DirectRenderingProbe> directRendering_;
};

} // namespace zv
