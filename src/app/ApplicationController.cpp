// The dictation controller (one for the run, holding the stores weakly; it goes before them at
// the end) and the confirmation dialog's centre.

#include "app/Application.h"

#include "bridge/BrowserPeerVerifier.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/AppInfo.h"
#include "networking/APIClient.h"
#include "rescue/RescueTranscribeService.h"
#include "stores/ConfirmCenter.h"
#include "stores/DictationController.h"
#include "stores/SessionStore.h"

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
    startRecoveryList();
    startLiveDelivery();
    startControllerResults();
    startControllerRescue();
    startControllerCore();
    startControllerInputs();
    startTriggers();
    dictionaryControllerSeams();
}

// The recovery list's work: restores go to the rescue route and the clean-up; crash recovery
// runs when the controller is enabled.
void Application::startRecoveryList() {
    DictationController* controller = controller_.get();
    controller->cleanupTranscript =
        [client = client_.get()](CleanupRequest request,
                                 std::function<void(DictationController::CleanupAnswer)> done) {
            using Answer = DictationController::CleanupAnswer;
            if (!client)
                return done({Answer::Kind::failed, QStringLiteral("no client")});
            client->cleanupTranscript(request, [done](APIResult<QString> result) {
                if (result)
                    return done({Answer::Kind::text, *result});
                if (result.error().isUnauthorized())
                    return done({Answer::Kind::unauthorized, {}});
                done({Answer::Kind::failed, result.error().errorDescription()});
            });
        };
}

} // namespace zv
