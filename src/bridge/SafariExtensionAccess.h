#pragma once
// The Safari side's questions: where the shared container is, which extension belongs to this
// build, whether Safari is new enough, whether it is enabled, and whether a message can go to it.

#include "bridge/BrowserBridge.h"
#include "platform/safari/SafariServices.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

struct SafariExtensionAccess {
    static constexpr const char kSafariBundleIdentifier[] = "com.apple.Safari";
    static constexpr const char kTechnologyPreviewBundleIdentifier[] = "com.apple.SafariTechnologyPreview";

    // The app-group container: a folder named after the group in the user's runtime folder,
    // created owner-only. None when it cannot be made or is not private (a link, another owner,
    // open to others).
    static std::optional<QString> appGroupContainerURL(const QString& runtimeDirectory,
                                                       const QString& groupIdentifier);
    // The release and development builds have one each; any other identifier none.
    static std::optional<QString>
    safariExtensionBundleIdentifier(const std::optional<QString>& appBundleIdentifier);
    // 26.2 and later.
    static bool versionSupportsExtension(const QString& version);
    static bool safariSupportsExtension(const SafariServices& safari);
    // Enabled, disabled, or none when undetermined; `done` runs once on the main queue.
    static void isEnabled(SafariServices& safari, const QString& extensionIdentifier,
                          SafariServices::EnabledDone done);
    static bool canMessageSafariExtension(const SafariServices& safari);
    // A failed dispatch is logged, nothing else.
    static void safariDispatchCompletion(const std::optional<QString>& error);
};

// The bridge's way to the Safari extension: a message named "zv" carrying the JSON text under "m",
// only while the extension can be messaged.
class SafariExtensionSender final : public SafariExtensionMessages {
public:
    explicit SafariExtensionSender(std::shared_ptr<SafariServices> safari) : safari_(std::move(safari)) {}
    bool sendToSafari(const QByteArray& message) override;

private:
    std::shared_ptr<SafariServices> safari_;
};

} // namespace zv
