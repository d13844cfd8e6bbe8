#pragma once
// The dictation controller: the one long-lived object that coordinates a dictation, from the key
// press through the speech session to the text in the field, and what follows when a stream breaks
// off. The application object creates exactly one for the whole run. It lives on the main thread.
//
// The operations are split over several files by concern (start and anchoring, delivery at the
// end, rescue and recovery, triggers); each keeps the state it reads and writes in its own block
// below. Collaborators that are not built by this class come in through the seams of the block
// that uses them.

#include "base/Clock.h"
#include "bridge/BrowserBridge.h"
#include "bridge/WebFieldTypes.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldNavigation.h"
#include "fields/Interruption.h"
#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "models/Notification.h"
#include "session/DictationRun.h"

#include <QObject>
#include <QPointer>

#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AccountStore;
class SafariServices;
class DictationSession;
class HistoryStore;
class SessionStore;
class SettingsStore;

class DictationController : public QObject {
    Q_OBJECT

public:
    DictationController();
    ~DictationController() override;
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    // ---- Stores, held weakly: each may be gone, and every use checks for that ----
    std::weak_ptr<DictationSession> session;
    QPointer<SettingsStore> settings;
    QPointer<SessionStore> store;
    QPointer<HistoryStore> history;
    QPointer<AccountStore> account;

    // ---- The current dictation ----
    DictationRun run;
    DictationOutputMode sessionOutputMode = DictationOutputMode::standard;
    // Bumped by disable so that late insertion callbacks are ignored.
    int insertCallbackEpoch = 0;

    // ---- Start, live set-up and field anchoring ----
    enum class AnchorReleaseReason { user, lost, appEnded, signedOut };
    enum class ChromeExtensionState { connected, disconnected, outdated };
    enum class SafariExtensionState { connected, disconnected, disabled, safariTooOld };
    static QString toRaw(AnchorReleaseReason reason);

    // The anchored field's length and selection, with the input-event count they were read at.
    struct FieldSnapshot {
        std::uint64_t eventCount = 0;
        std::optional<std::int64_t> length;
        std::optional<AXRange> selection;
        bool operator==(const FieldSnapshot&) const = default;
    };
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

    // Published: every dictation goes to this field while it is set. Re-publishing the same
    // anchor notifies too, so views see a changed web target.
    const std::shared_ptr<FieldAnchor>& fieldAnchor() const { return fieldAnchor_; }
    void publishFieldAnchor(std::shared_ptr<FieldAnchor> anchor);
    std::optional<ChromeExtensionState> chromeExtensionState() const { return chromeExtensionState_; }
    std::optional<SafariExtensionState> safariExtensionState() const { return safariExtensionState_; }
    void setChromeExtensionState(std::optional<ChromeExtensionState> state);
    void setSafariExtensionState(std::optional<SafariExtensionState> state);

    // What the final delivery put into the field, segment by segment, for a diagnostics run.
    struct DiagUpload {
        struct Seg {
            std::int64_t segIdx = 0;
            QString inserted;
            std::optional<QString> corrected; // left out of the JSON when absent
            bool operator==(const Seg&) const = default;
        };
        QString clientReferenceID;
        std::vector<Seg> segments;
        bool operator==(const DiagUpload&) const = default;
        QJsonObject toJson() const;
    };

    // Anchor commands.
    bool isReadyForAnchorCommand();
    void toggleFieldAnchor();
    void toggleFieldAnchorFromDevice(std::function<void(TelemetryEvent::DeviceRejection)> reject);
    void focusFieldAnchorCommand();
    void focusFieldAnchorFromDevice(std::function<void(TelemetryEvent::DeviceRejection)> reject);
    void reportAnchorRefusal(FieldAnchor::Refusal refusal);
    void reportAnchorRefusalForDevice(FieldAnchor::Refusal refusal,
                                      const std::function<void(TelemetryEvent::DeviceRejection)>& reject);
    void commitFieldAnchor(const std::shared_ptr<FieldAnchor>& anchor, bool log);
    void anchorFocusedField(const std::shared_ptr<FieldAnchor>& anchor, std::uint64_t count);
    void reportAnchorNotice(const QString& title, const std::optional<QString>& detail, bool failure);
    void reportAnchorReleased();
    void moveFieldAnchor(FieldNavigationOutcome outcome, int strokes, std::optional<bool> restored,
                         FieldNavigation& navigation);
    void focusAnchoredField(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web);
    void releaseFieldAnchor(AnchorReleaseReason reason, bool notify);
    void endAnchorWork();
    void clearAnchorSteps();
    void anchoredAppTerminated(std::int64_t pid);

    // Web anchors.
    void sendWebAnchorRelease(const WebFieldAnchor& web);
    void releaseWebProbeToken(const std::optional<QByteArray>& reply, BrowserConnectionID connection,
                              const QString& token);
    static std::optional<WebFieldAnchor> parseWebAnchorReply(const QJsonObject& reply, BrowserConnectionID handle,
                                                             bool safari, const QString& expectedToken,
                                                             const QString& tokenKey);
    bool isWebAnchorConnectionReady(const WebFieldAnchor& web);
    bool isWebAnchorInDelivery(const WebFieldAnchor& web) const;
    // A coordinator's web delivery ended, or it was cancelled or destroyed: its entry goes, and
    // every deferred release no unfinished delivery still needs is sent.
    void webDeliveryEnded(std::uint64_t coordinatorSerial);
    void releaseDeferredWebAnchors();
    std::pair<std::optional<std::int64_t>, std::optional<AXRange>> readFieldLengthAndSelection(const AXElement& e);
    static QString webTagDetailReason(const std::optional<QByteArray>& reply);
    static std::optional<QString> webReplyError(const std::optional<QByteArray>& reply);
    // Outside text for a log field: at most `limit` characters of letters, digits and a few marks.
    static QString cleanLogText(const QString& text, int limit = 120);

    // Field steps and anchor steps.
    void requestFieldStep(bool forward);
    void runPendingFieldSteps();
    void startFieldStepTask(FieldNavigation* navigation);
    bool canContinueFieldNavigation();
    void reportFieldNavigationFailure();
    void runPendingAnchorSteps();
    bool anchorStepWatchIsCurrent() const;
    static bool watchIsCurrent(std::uint64_t generation, const std::shared_ptr<Interruption>& interruption);
    bool modifierKeyHeld();
    bool pasteIsOpen() const { return isPasteOpen && isPasteOpen(); }
    std::optional<std::pair<QString, AXRange>> readAnchoredFieldState(const AXElement& e);

    // Browser extensions.
    // The bridge's event handler for this controller: hands each event to the main thread.
    BrowserBridge::EventHandler browserBridgeEventHandler();
    void handleBrowserBridgeEvent(const BrowserBridgeEvent& event);
    void refreshChromeExtensionState();
    void refreshSafariExtensionState();
    void handleSafariTerminated(const RunningApplication& app);

    // The input-event count: the user's key presses and clicks so far.
    std::uint64_t inputEventCount();

    // Collaborators and state.
    FieldTextAccessor* fieldAccess = nullptr; // none: the one the application object installed
    std::shared_ptr<BrowserBridge> browserBridge;
    std::optional<bool> browserBridgeEnabled;
    std::optional<QString> bundleIdentifier; // this build's, for the Safari extension's identifier
    std::shared_ptr<SafariServices> safariServices;
    QStringList chromeAllowedOrigins;
    std::shared_ptr<FieldAnchor> navigationAnchor;
    QMetaObject::Connection anchorTerminationObserver;
    std::shared_ptr<AnchorWork> anchorTask;
    int pendingAnchorSteps = 0;
    Duration anchorStepDeadline{};
    std::optional<Cancellable> anchorStepPoll;
    std::unique_ptr<AnchorStepWatch> anchorStepWatch;
    int pendingFieldSteps = 0;
    Duration pendingFieldStepDeadline{};
    std::unique_ptr<FieldNavigation> fieldNavigation;
    std::shared_ptr<AnchorWork> fieldNavigationTask;
    std::optional<Cancellable> fieldStepPoll;
    int webActionGeneration = 0;
    int safariStateGeneration = 0;
    bool safariExtensionHintShown = false;
    std::vector<WebFieldAnchor> deferredWebReleases;
    // The web target of each live delivery, by the delivering coordinator's serial number.
    std::map<std::uint64_t, WebFieldAnchor> webDeliveryTargets;
    bool wantEnabled = false;
    bool needsAccessibility = false;

    // Seams to collaborators built elsewhere; each refuses or stays quiet until wired.
    std::function<void(const NotificationEvent&)> postNotice;
    std::function<void()> playRefusalSound;
    std::function<void()> ensureAccessibilityAccess;
    std::function<bool()> isDeliveryInProgress;
    std::function<bool()> isPasteOpen;
    std::function<bool()> ownPanelIsKey;
    std::function<void()> clearEditInsertStack;
    // Serial numbers of the live-delivery coordinators that have not finished delivering.
    std::function<std::vector<std::uint64_t>()> deliveringCoordinatorSerials;
    std::function<void(bool countExpired)> cancelFieldNavigation = [this](bool countExpired) {
        endFieldNavigation(countExpired);
    };
    std::function<std::optional<FieldSnapshot>(const FieldAnchor&, std::uint64_t count)> snapshotFieldIfUntouched =
        [this](const FieldAnchor& anchor, std::uint64_t count) { return readFieldIfUntouched(anchor, count); };
    std::function<std::optional<QString>(const QJsonObject& reply, const FieldAnchor&, const FieldSnapshot&)>
        webPageContextFields = [this](const QJsonObject& reply, const FieldAnchor& anchor,
                                      const FieldSnapshot& recorded) {
            return checkWebPageContext(reply, anchor, recorded);
        };
    std::function<void(TelemetryEvent::FieldNavResult, std::optional<bool>, bool, int)> recordFieldNavFailed;
    std::function<void(TelemetryCounter)> countTelemetry;

Q_SIGNALS:
    void fieldAnchorChanged();
    void chromeExtensionStateChanged();
    void safariExtensionStateChanged();

public:
    void endFieldNavigation(bool countExpired);
    std::optional<FieldSnapshot> readFieldIfUntouched(const FieldAnchor& anchor, std::uint64_t count);
    std::optional<QString> checkWebPageContext(const QJsonObject& reply, const FieldAnchor& anchor,
                                               const FieldSnapshot& recorded);

private:
    FieldTextAccessor& fx();
    void focusAXAnchorTaskStart(std::shared_ptr<FieldAnchor> anchor);
    Task<> focusAXAnchorTask(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor);
    Task<bool> focusAXAnchor(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                             std::function<bool()> stillValid);
    Task<> runAXAnchorStep(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                           std::uint64_t generation, std::shared_ptr<Interruption> interruption);
    Task<> performFieldSteps(std::shared_ptr<AnchorWork> work, FieldNavigation* navigation);
    void probeWebAnchorCandidates(std::vector<BrowserConnection> candidates, QString token, bool safari,
                                  int generation, std::shared_ptr<FieldAnchor> anchor, FieldSnapshot snapshot,
                                  QString title);
    void evaluateWebAnchorAttempt(std::shared_ptr<AnchorWork> work,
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
    void countFieldNav(TelemetryCounter counter);
    void sendFieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored, bool forward,
                            int strokes);

    std::shared_ptr<FieldAnchor> fieldAnchor_;
    std::optional<ChromeExtensionState> chromeExtensionState_;
    std::optional<SafariExtensionState> safariExtensionState_;
    // Last: its frames go first when the controller is destroyed.
    TaskScope anchorTasks_;

public:

    // ---- Delivery at the end of a dictation ----

    // ---- Rescue after a stream loss ----

    // ---- Recovery list ----

    // ---- Triggers, admission and lifecycle ----
};

} // namespace zv
