#pragma once
// The application delegate's peers, one small pure interface each, all handed to the delegate at
// construction. An implementation whose service is not there (or went first) answers as each
// comment's "absent" says. Whoever hands one to the delegate keeps it alive longer than the
// delegate.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace zv {

class AppDelegate;

// The diagnostics log, the telemetry and the hang probe. Absent: nothing is logged, recorded,
// counted, wiped or uploaded; no session token is stored.
class DelegateDiagnostics {
public:
    // Runs once an event is stored.
    using Stored = std::function<void()>;

    virtual ~DelegateDiagnostics() = default;
    // A log line of the category app.
    virtual void log(const QString& event, const DiagFields& fields) = 0;
    // A telemetry event; `stored` runs once it is stored (never when it is dropped).
    virtual void record(const TelemetryEvent& event, Stored stored) = 0;
    // A daily counter.
    virtual void count(TelemetryCounter counter) = 0;
    virtual void startHangProbe() = 0;
    virtual void wipeLogs() = 0;
    // False when the telemetry buffer could not be wiped; absent, there is nothing to wipe.
    virtual bool wipeTelemetryBuffer() = 0;
    // The stored session's token; none when signed out.
    virtual std::optional<QString> storedSessionToken() const = 0;
    // Uploads the buffered telemetry with the token.
    virtual void flushTelemetry(std::optional<QString> token) = 0;
};

// The program itself: other instances, its place on disk, its main menu and its updater. Absent:
// nothing is taken over, moved, started or pruned, and the updater never holds a termination.
class DelegateProgram {
public:
    virtual ~DelegateProgram() = default;
    // The instance registry and the mover: each may end the process.
    virtual void takeOverOlderInstances() = 0;
    virtual void moveToApplicationsIfNeeded() = 0;
    // Starts this program anew with activation (a second start asks the running one to show its
    // window).
    virtual void openOwnBundle() = 0;
    virtual void installMainMenuPruner() = 0;
    virtual void refreshMainMenuPruner() = 0;
    // The updater lets the program terminate now.
    virtual bool allowsUpdateTermination() const = 0;
};

// The desktop notifications' clicks and the agent loop. Absent: no click handler is installed, no
// click waits, and the agent loop neither starts nor opens a panel.
class DelegateAgentNotices {
public:
    virtual ~DelegateAgentNotices() = default;
    // From now on a click on a dictation notice reaches `delegate.handleDictationNoticeClick()`
    // while the delegate lives; true when a click arrived before (the delegate then handles it at
    // once).
    virtual bool deliverDictationNoticeClicks(AppDelegate& delegate) = 0;
    // From now on a click on an agent notice reaches `delegate.handleAgentNoticeClick(item)`; one
    // that arrived before reaches it at once.
    virtual void deliverAgentNoticeClicks(AppDelegate& delegate) = 0;
    virtual void agentLoopAttachAndStart() = 0;
    virtual void agentLoopOpenPanel(QUuid item) = 0;
    virtual void agentLoopShutdown() = 0;
};

// The root view's windows and the panels the status menu opens. Absent: there is no main window
// (the delegate starts the program anew instead), and the panels do not open.
class DelegateWindows {
public:
    virtual ~DelegateWindows() = default;
    // Brings the main window up; false when there is none to bring up.
    virtual bool openMainWindow() = 0;
    virtual void openQuickDictionary() = 0;
    virtual void openFeedback() = 0;
};

} // namespace zv
