#pragma once
// The application delegate's peers, one small interface each. The application object implements
// them with its own services; a peer that is not there stays at its base class, the "unavailable"
// object, which answers as each comment says. Whoever hands one to the delegate keeps it alive
// longer than the delegate.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace zv {

// The diagnostics log, the telemetry and the hang probe. Absent: nothing is logged, recorded,
// counted, wiped or uploaded; no session token is stored.
class DelegateDiagnostics {
public:
    virtual ~DelegateDiagnostics() = default;
    // A log line of the category app.
    virtual void log(const QString& event, const DiagFields& fields) {}
    // A telemetry event; `stored` runs once it is stored (never when it is dropped).
    virtual void record(const TelemetryEvent& event, std::function<void()> stored) {}
    // A daily counter.
    virtual void count(TelemetryCounter counter) {}
    virtual void startHangProbe() {}
    virtual void wipeLogs() {}
    // False when the telemetry buffer could not be wiped; absent, there is nothing to wipe.
    virtual bool wipeTelemetryBuffer() { return true; }
    // The stored session's token; none when signed out.
    virtual std::optional<QString> storedSessionToken() const { return std::nullopt; }
    // Uploads the buffered telemetry with the token.
    virtual void flushTelemetry(std::optional<QString> token) {}
};

// The program itself: other instances, its place on disk, its main menu and its updater. Absent:
// nothing is taken over, moved, started or pruned, and the updater never holds a termination.
class DelegateProgram {
public:
    virtual ~DelegateProgram() = default;
    // The instance registry and the mover: each may end the process.
    virtual void takeOverOlderInstances() {}
    virtual void moveToApplicationsIfNeeded() {}
    // Starts this program anew with activation (a second start asks the running one to show its
    // window).
    virtual void openOwnBundle() {}
    virtual void installMainMenuPruner() {}
    virtual void refreshMainMenuPruner() {}
    // The updater lets the program terminate now.
    virtual bool allowsUpdateTermination() const { return true; }
};

// The desktop notifications' clicks and the agent loop. Absent: no click handler is installed, no
// click waits, and the agent loop neither starts nor opens a panel.
class DelegateAgentNotices {
public:
    virtual ~DelegateAgentNotices() = default;
    // Installs the dictation-notice click handler; true when a click arrived before it (the
    // delegate then handles it at once).
    virtual bool setOnOpen(std::function<void()> onOpen) { return false; }
    virtual void setAgentItemHandler(std::function<void(QUuid)> handler) {}
    virtual void agentLoopAttachAndStart() {}
    virtual void agentLoopOpenPanel(QUuid item) {}
    virtual void agentLoopShutdown() {}
};

// The root view's windows and the panels the status menu opens. Absent: there is no main window
// (the delegate starts the program anew instead), and the panels do not open.
class DelegateWindows {
public:
    virtual ~DelegateWindows() = default;
    // Brings the main window up; false when there is none to bring up.
    virtual bool openMainWindow() { return false; }
    virtual void openQuickDictionary() {}
    virtual void openFeedback() {}
};

} // namespace zv
