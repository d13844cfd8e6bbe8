// The dictation controller (one for the run, holding the stores weakly; it goes before them at
// the end) and the confirmation dialog's centre.

#include "app/Application.h"

#include "bridge/BrowserPeerVerifier.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/AppInfo.h"
#include "stores/ConfirmCenter.h"
#include "stores/DictationController.h"

namespace zv {

void Application::startController() {
    confirmCenter_ = std::make_unique<ConfirmCenter>();
    started(QStringLiteral("confirm center"), [this] { confirmCenter_.reset(); });

    controller_ = std::make_unique<DictationController>();
    controller_->session = dictationSession_;
    controller_->settings = settings_.get();
    controller_->store = session_.get();
    controller_->history = history_.get();
    controller_->account = account_.get();
    started(QStringLiteral("dictation controller"), [this] { controller_.reset(); });

    // Field anchoring reaches fields through the accessor and web fields through the bridge.
    controller_->fieldAccess = fields_.get();
    controller_->browserBridge = browserBridge_;
    controller_->browserBridgeEnabled = browserBridge_ != nullptr; // its listeners run from start-up
    const QString bundle = AppInfo::current().bundleIdentifier;
    controller_->bundleIdentifier = bundle.isEmpty() ? std::nullopt : std::optional(bundle);
    controller_->safariServices = platform_.safari;
    controller_->chromeAllowedOrigins = allowedOrigins();
    startDelivery();
}

} // namespace zv
