#pragma once

#include "foundation/MainQueue.h"
#include "platform/safari/SafariServices.h"

namespace zv {

// A machine without Safari: nothing installed or running, the extension state unknown, and
// every message refused.
class NoSafariServices : public SafariServices {
public:
    std::optional<QString> installedSafariVersion() const override { return std::nullopt; }
    bool isRunning(const QString&) const override { return false; }
    std::optional<QString> defaultBrowserBundleIdentifier() const override { return std::nullopt; }
    void extensionEnabled(const QString&, EnabledDone done) override {
        MainQueue::instance().post([done = std::move(done)] { done(std::nullopt); });
    }
    void dispatchMessage(const QString&, const QByteArray&, DispatchDone completion) override {
        if (completion)
            completion(QStringLiteral("Safari is not available"));
    }
};

class UnavailableSafariServices final : public NoSafariServices {};

} // namespace zv
