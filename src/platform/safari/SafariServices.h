#pragma once
// What the machine says about Safari and its web extension: the installed version, running
// applications, the default browser, the extension's enabled state, and the message dispatch to
// the extension. The bridge's rules on top of these facts live in bridge/SafariExtensionAccess.

#include "platform/PlatformChoice.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class SafariServices {
public:
    virtual ~SafariServices() = default;

    // The short version string of the installed Safari; none when it is not installed or its
    // bundle cannot be read.
    virtual std::optional<QString> installedSafariVersion() const = 0;
    virtual bool isRunning(const QString& bundleIdentifier) const = 0;
    // The bundle identifier of the application that opens https addresses; none when unknown.
    virtual std::optional<QString> defaultBrowserBundleIdentifier() const = 0;
    // The extension's enabled flag, or none when the query failed; `done` runs once on the main queue.
    using EnabledDone = std::function<void(std::optional<bool>)>;
    virtual void extensionEnabled(const QString& extensionIdentifier, EnabledDone done) = 0;
    // Hands `userInfo` (JSON text of an object) to the extension as a message named `name`;
    // `completion` gets the error text, or none, once on any thread.
    using DispatchDone = std::function<void(std::optional<QString> error)>;
    virtual void dispatchMessage(const QString& name, const QByteArray& userInfo,
                                 DispatchDone completion) = 0;
};

std::shared_ptr<SafariServices> makeSafariServices(PlatformChoice choice);

} // namespace zv
