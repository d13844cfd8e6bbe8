#pragma once
// Anchoring a field of another application: every dictation goes to the anchored field while it is
// set. Owns the anchor and everything that keeps it: the commands that anchor, focus and release
// it, the upgrade of a page field to a web anchor the browser extension writes into, the next and
// previous field steps (which move the anchor while one is set), the releases a web delivery still
// holds back, and the browser extensions' states. Asks the live deliveries which coordinators
// still write (LiveDeliveries) and the delivery stage whether a text is on its way
// (DeliveryProgress); answers what the start and the live delivery ask of the anchor
// (AnchoredField); tells of a refusal and of missing Accessibility through its signals; calls the
// notice, panel, editing and telemetry seams.

#include "bridge/BrowserBridge.h"
#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "devices/DictationDeviceController.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldNavigation.h"
#include "fields/Interruption.h"
#include "fields/WebFieldTypes.h"
#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "hotkeys/GlobalHotkeyMonitor.h"

#include <QJsonObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DeliveryProgress;
class LiveDeliveries;

// Why an anchor ended: the user released it, its field was lost, its application ended, or the
// user signed out.
enum class AnchorReleaseReason { user, lost, appEnded, signedOut };
QString toRaw(AnchorReleaseReason reason);

// The anchored field, as the start and the live delivery ask it.
class AnchoredField {
public:
    virtual ~AnchoredField() = default;
    // The anchored field; none while no field is anchored.
    virtual std::shared_ptr<FieldAnchor> fieldAnchor() const = 0;
    // The anchor ends; `notify` tells the user (never for a sign-out).
    virtual void releaseFieldAnchor(AnchorReleaseReason reason, bool notify) = 0;
    // A notice about the anchor; a failure plays the refusal tone too.
    virtual void reportAnchorNotice(const QString& title, const std::optional<QString>& detail,
                                    bool failure) = 0;
    // The running anchor attempt, focus or step stands down, and queued anchor steps are dropped.
    virtual void endAnchorWork() = 0;
    // The field navigation under way ends; `countExpired` counts its queued steps as expired.
    virtual void endFieldNavigation(bool countExpired) = 0;
    // The web anchor's bridge connection is switched on and ready.
    virtual bool isWebAnchorConnectionReady(const WebFieldAnchor& web) = 0;
};

// Whether one of the app's own panels holds the keyboard, for work that may outlive the part that
// asks: false once the part is gone.
class OwnPanelKeyCheck final : public OwnPanelFocus {
public:
    OwnPanelKeyCheck(const QObject* part, const ControllerSeams& seams) : part_(part), seams_(&seams) {}
    bool ownPanelIsKey() const override;

private:
    QPointer<const QObject> part_;
    const ControllerSeams* seams_;
};

class FieldAnchoring : public ControllerPart, public AnchoredField {
    Q_OBJECT
public:
    using Rejection = TelemetryEvent::DeviceRejection;
    enum class ChromeExtensionState { connected, disconnected, outdated };
    enum class SafariExtensionState { connected, disconnected, disabled, safariTooOld };

    // `live` and `progress` outlive the anchoring; they are not asked before the first command.
    FieldAnchoring(const ControllerContext& context, DictationRuns& runs, LiveDeliveries& live,
                   const DeliveryProgress& progress);
    ~FieldAnchoring() override;

    // The anchored field's length and selection, with the input-event count they were read at.
    struct FieldSnapshot {
        std::uint64_t eventCount = 0;
        std::optional<std::int64_t> length;
        std::optional<AXRange> selection;
        bool operator==(const FieldSnapshot&) const = default;
    };

    // ---- What the other concerns ask of the anchor ----
    std::shared_ptr<FieldAnchor> fieldAnchor() const override { return state_.fieldAnchor; }
    void releaseFieldAnchor(AnchorReleaseReason reason, bool notify) override;
    void reportAnchorNotice(const QString& title, const std::optional<QString>& detail,
                            bool failure) override;
    void endAnchorWork() override;
    void endFieldNavigation(bool countExpired) override;
    bool isWebAnchorConnectionReady(const WebFieldAnchor& web) override;
    // A live delivery writes into `web`: its release waits until the delivery ends.
    void noteWebDelivery(std::uint64_t coordinatorSerial, const WebFieldAnchor& web);
    // The coordinator went without reporting its end: its target is forgotten, nothing is sent.
    void forgetWebDelivery(std::uint64_t coordinatorSerial);
    // A coordinator's web delivery ended, or it was cancelled or destroyed: its entry goes, and
    // every deferred release no unfinished delivery still needs is sent.
    void webDeliveryEnded(std::uint64_t coordinatorSerial);

    // Published: every dictation goes to this field while it is set. Re-publishing the same
    // anchor notifies too, so views see a changed web target.
    void publishFieldAnchor(std::shared_ptr<FieldAnchor> anchor);
    std::optional<ChromeExtensionState> chromeExtensionState() const { return state_.chromeExtensionState; }
    std::optional<SafariExtensionState> safariExtensionState() const { return state_.safariExtensionState; }
    void setChromeExtensionState(std::optional<ChromeExtensionState> state);
    void setSafariExtensionState(std::optional<SafariExtensionState> state);

    // ---- Commands of the menu, the devices and the field keys ----
    // Idle, nothing on its way to a field and no anchor work running: an anchor command may act.
    bool isReadyForAnchorCommand();
    void toggleFieldAnchor();
    void toggleFieldAnchorFromDevice(DictationDeviceController::RejectCompletion reject);
    void focusFieldAnchorCommand();
    void focusFieldAnchorFromDevice(DictationDeviceController::RejectCompletion reject);
    void fieldStepFromKey(bool forward);
    void fieldStepFromDevice(bool forward, DictationDeviceController::RejectCompletion answer);
    // A field key of the key monitor: the anchor key toggles the anchor, the others step.
    void routeFieldKey(GlobalHotkeyMonitor::FieldKey key);
    // Queues a step of the anchored field; it runs once nothing is in its way.
    void requestFieldStep(bool forward);
    void commitFieldAnchor(const std::shared_ptr<FieldAnchor>& anchor, bool log);

    // ---- Web anchors ----
    // Deferred releases that no unfinished delivery needs any more are sent.
    void releaseDeferredWebAnchors();
    static std::optional<WebFieldAnchor> parseWebAnchorReply(const QJsonObject& reply,
                                                             BrowserConnectionID handle, bool safari,
                                                             const QString& expectedToken,
                                                             const QString& tokenKey);
    static QString webTagDetailReason(const std::optional<QByteArray>& reply);
    static std::optional<QString> webReplyError(const std::optional<QByteArray>& reply);
    // Outside text for a log field: at most `limit` characters of letters, digits and a few marks.
    static QString cleanLogText(const QString& text, int limit = 120);

    // ---- Browser extensions ----
    // The bridge's listeners run from start-up (or there is no bridge).
    // While it runs, the bridge forgets the connections of a browser process that has ended.
    void setBridgeRunning(bool running);
    // The bridge is switched on: the extensions' states are learned.
    void setBrowserBridgeEnabled(bool enabled);
    // The bridge's events for the anchoring: each is handed to the main thread.
    std::shared_ptr<BrowserBridgeEvents> browserBridgeEvents();
    void handleBrowserBridgeEvent(const BrowserBridgeEvent& event);
    void refreshChromeExtensionState();
    void refreshSafariExtensionState();
    // A process has ended: when it was a browser with connections, the bridge drops them.
    void handleBrowserTerminated(std::int64_t pid);
    void openSafariExtensionSettings();

    // The input-event count of `fields`: the user's key presses and clicks so far.
    static std::uint64_t inputEventCount(FieldTextAccessor& fields);

Q_SIGNALS:
    // A command was refused: the refusal tone.
    void refused();
    // A command needs Accessibility, which is missing: the notice about it.
    void accessibilityMissing();
    void fieldAnchorChanged();
    void chromeExtensionStateChanged();
    void safariExtensionStateChanged();

private:
    class StepWatchGuard;
    // One running anchor attempt, step or focus; cancelling it makes its continuation stand down.
    struct AnchorWork {
        bool cancelled = false;
        // A navigation ended while this work was inside one of its steps lives until the work ends.
        std::unique_ptr<FieldNavigation> retired;
    };
    struct AnchorStepWatch {
        std::uint64_t generation = 0;
        std::shared_ptr<Interruption> interruption;
        std::unique_ptr<LifecycleWatch> watch;
    };

    FieldTextAccessor& fx() const { return fields(); }
    std::uint64_t inputEventCount() const { return inputEventCount(fx()); }
    bool deliveryBusy() const;

    // Anchor commands.
    bool anchorCommandAdmitted(const DictationDeviceController::RejectCompletion& reject);
    void reportAnchorRefusal(FieldAnchor::Refusal refusal);
    void reportAnchorRefusalForDevice(FieldAnchor::Refusal refusal,
                                      const DictationDeviceController::RejectCompletion& reject);
    void anchorFocusedField(const std::shared_ptr<FieldAnchor>& anchor, std::uint64_t count);
    void reportAnchorReleased();
    void moveFieldAnchor(FieldNavigationOutcome outcome, int strokes, std::optional<bool> restored,
                         FieldNavigation& navigation);
    void focusAnchoredField(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web);
    void clearAnchorSteps();
    void anchoredAppTerminated(std::int64_t pid);
    void focusAXAnchorTaskStart(std::shared_ptr<FieldAnchor> anchor);
    Task<> focusAXAnchorTask(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor);
    Task<bool> focusAXAnchor(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                             std::shared_ptr<const DeliveryGuard> stillValid);

    // Field steps and anchor steps.
    void runPendingFieldSteps();
    void startFieldStepTask(FieldNavigation* navigation);
    Task<> performFieldSteps(std::shared_ptr<AnchorWork> work, FieldNavigation* navigation);
    bool canContinueFieldNavigation();
    void reportFieldNavigationFailure();
    void runPendingAnchorSteps();
    Task<> runAXAnchorStep(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                           std::uint64_t generation, std::shared_ptr<Interruption> interruption);
    bool anchorStepWatchIsCurrent() const;
    static bool watchIsCurrent(std::uint64_t generation, const std::shared_ptr<Interruption>& interruption);
    bool modifierKeyHeld();
    void countFieldNav(TelemetryCounter counter);
    void sendFieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored, bool forward,
                            int strokes);

    // Web anchors.
    void sendWebAnchorRelease(const WebFieldAnchor& web);
    void releaseWebProbeToken(const std::optional<QByteArray>& reply, BrowserConnectionID connection,
                              const QString& token);
    bool isWebAnchorInDelivery(const WebFieldAnchor& web) const;
    std::optional<FieldSnapshot> readFieldIfUntouched(const FieldAnchor& anchor, std::uint64_t count);
    std::optional<QString> checkWebPageContext(const QJsonObject& reply, const FieldAnchor& anchor,
                                               const FieldSnapshot& recorded);
    void probeWebAnchorCandidates(std::vector<BrowserConnection> candidates, QString token, bool safari,
                                  int generation, std::shared_ptr<FieldAnchor> anchor, FieldSnapshot snapshot,
                                  QString title);
    void
    evaluateWebAnchorAttempt(std::shared_ptr<AnchorWork> work,
                             std::vector<std::pair<BrowserConnection, std::optional<QByteArray>>> replies,
                             QString token, bool safari, int generation, std::shared_ptr<FieldAnchor> anchor,
                             FieldSnapshot snapshot, QString title);
    void startWebAnchorStep(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web, bool forward);
    void finishWebFieldStep(std::shared_ptr<AnchorWork> work, WebFieldAnchor old, WebFieldAnchor switching,
                            int generation, std::shared_ptr<FieldAnchor> anchor, Duration start,
                            std::optional<QByteArray> reply);
    void finishWebAnchorFocus(std::shared_ptr<AnchorWork> work, WebFieldAnchor web, int generation,
                              std::shared_ptr<FieldAnchor> anchor, std::uint64_t count,
                              std::optional<QByteArray> reply);
    // Sends one request through the bridge; `done` runs on the main thread with the reply bytes.
    void sendToBrowser(const std::optional<QByteArray>& message, BrowserConnectionID to,
                       std::function<void(std::optional<QByteArray>)> done);
    std::vector<BrowserConnection> bridgeConnections() const;
    bool bridgeSwitchedOn() const;

    LiveDeliveries& live_;
    const DeliveryProgress& progress_;
    QMetaObject::Connection browserEndObserver_;
    struct State {
        std::shared_ptr<FieldAnchor> fieldAnchor;
        std::optional<ChromeExtensionState> chromeExtensionState;
        std::optional<SafariExtensionState> safariExtensionState;
        std::optional<bool> browserBridgeEnabled;
        // The anchor a field navigation moves along with it.
        std::shared_ptr<FieldAnchor> navigationAnchor;
        QMetaObject::Connection anchorTerminationObserver;
        std::shared_ptr<AnchorWork> anchorTask;
        // Anchor steps queued while the anchored field is not in front (+ next, - previous).
        int pendingAnchorSteps = 0;
        Duration anchorStepDeadline{};
        std::optional<Cancellable> anchorStepPoll;
        std::unique_ptr<AnchorStepWatch> anchorStepWatch;
        // Field steps of the navigation under way.
        int pendingFieldSteps = 0;
        Duration pendingFieldStepDeadline{};
        std::unique_ptr<FieldNavigation> fieldNavigation;
        std::shared_ptr<AnchorWork> fieldNavigationTask;
        std::optional<Cancellable> fieldStepPoll;
        int webActionGeneration = 0;
        int safariStateGeneration = 0;
        // Bumped by every read of the browser connections for the extension state; a read that a
        // newer one overtook while it waited leaves the state to the newer one.
        int chromeStateGeneration = 0;
        bool safariExtensionHintShown = false;
        std::vector<WebFieldAnchor> deferredWebReleases;
        // The web target of each live delivery, by the delivering coordinator's serial number.
        std::map<std::uint64_t, WebFieldAnchor> webDeliveryTargets;
    };
    State state_;
    // Last: its frames go first when the anchoring is destroyed.
    TaskScope anchorTasks_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
