#pragma once
// Fakes of the application delegate's peers: each has a hook per member, named as the delegate's
// own callback was; an unset hook answers as an absent peer does. `DelegateFakes` holds one of
// each and hands them to the delegate.

#include "shell/AppDelegate.h"
#include "shell/AppDelegatePeers.h"

#include <functional>

namespace zv::test {

struct FakeDelegateDiagnostics : DelegateDiagnostics {
    struct Hooks {
        std::function<void(const QString&, const DiagFields&)> log;
        std::function<void(const TelemetryEvent&, std::function<void()>)> record;
        std::function<void(TelemetryCounter)> count;
        std::function<void()> startHangProbe;
        std::function<void()> wipeLogs;
        std::function<bool()> wipeTelemetryBuffer;
        std::function<std::optional<QString>()> storedSessionToken;
        std::function<void(std::optional<QString>)> flushTelemetry;
    };
    Hooks on;

    void log(const QString& event, const DiagFields& fields) override {
        if (on.log)
            on.log(event, fields);
    }
    void record(const TelemetryEvent& event, Stored stored) override {
        if (on.record)
            on.record(event, std::move(stored));
    }
    void count(TelemetryCounter counter) override {
        if (on.count)
            on.count(counter);
    }
    void startHangProbe() override {
        if (on.startHangProbe)
            on.startHangProbe();
    }
    void wipeLogs() override {
        if (on.wipeLogs)
            on.wipeLogs();
    }
    bool wipeTelemetryBuffer() override { return on.wipeTelemetryBuffer ? on.wipeTelemetryBuffer() : true; }
    std::optional<QString> storedSessionToken() const override {
        return on.storedSessionToken ? on.storedSessionToken() : std::nullopt;
    }
    void flushTelemetry(std::optional<QString> token) override {
        if (on.flushTelemetry)
            on.flushTelemetry(std::move(token));
    }
};

struct FakeDelegateProgram : DelegateProgram {
    struct Hooks {
        std::function<void()> takeOverOlderInstances;
        std::function<void()> moveToApplicationsIfNeeded;
        std::function<void()> openOwnBundle;
        std::function<void()> installMainMenuPruner;
        std::function<void()> refreshMainMenuPruner;
        std::function<bool()> allowsUpdateTermination;
    };
    Hooks on;

    void takeOverOlderInstances() override {
        if (on.takeOverOlderInstances)
            on.takeOverOlderInstances();
    }
    void moveToApplicationsIfNeeded() override {
        if (on.moveToApplicationsIfNeeded)
            on.moveToApplicationsIfNeeded();
    }
    void openOwnBundle() override {
        if (on.openOwnBundle)
            on.openOwnBundle();
    }
    void installMainMenuPruner() override {
        if (on.installMainMenuPruner)
            on.installMainMenuPruner();
    }
    void refreshMainMenuPruner() override {
        if (on.refreshMainMenuPruner)
            on.refreshMainMenuPruner();
    }
    bool allowsUpdateTermination() const override {
        return on.allowsUpdateTermination ? on.allowsUpdateTermination() : true;
    }
};

struct FakeDelegateAgentNotices : DelegateAgentNotices {
    struct Hooks {
        std::function<bool(AppDelegate&)> deliverDictationNoticeClicks;
        std::function<void(AppDelegate&)> deliverAgentNoticeClicks;
        std::function<void()> agentLoopAttachAndStart;
        std::function<void(QUuid)> agentLoopOpenPanel;
        std::function<void()> agentLoopShutdown;
    };
    Hooks on;

    bool deliverDictationNoticeClicks(AppDelegate& delegate) override {
        return on.deliverDictationNoticeClicks && on.deliverDictationNoticeClicks(delegate);
    }
    void deliverAgentNoticeClicks(AppDelegate& delegate) override {
        if (on.deliverAgentNoticeClicks)
            on.deliverAgentNoticeClicks(delegate);
    }
    void agentLoopAttachAndStart() override {
        if (on.agentLoopAttachAndStart)
            on.agentLoopAttachAndStart();
    }
    void agentLoopOpenPanel(QUuid item) override {
        if (on.agentLoopOpenPanel)
            on.agentLoopOpenPanel(item);
    }
    void agentLoopShutdown() override {
        if (on.agentLoopShutdown)
            on.agentLoopShutdown();
    }
};

struct FakeDelegateWindows : DelegateWindows {
    struct Hooks {
        std::function<void()> openMainWindow;
        std::function<void()> openQuickDictionary;
        std::function<void()> openFeedback;
    };
    Hooks on;

    // With a hook the window comes up; without one there is none.
    bool openMainWindow() override {
        if (!on.openMainWindow)
            return false;
        on.openMainWindow();
        return true;
    }
    void openQuickDictionary() override {
        if (on.openQuickDictionary)
            on.openQuickDictionary();
    }
    void openFeedback() override {
        if (on.openFeedback)
            on.openFeedback();
    }
};

struct DelegateFakes {
    FakeDelegateDiagnostics diagnostics;
    FakeDelegateProgram program;
    FakeDelegateAgentNotices agentNotices;
    FakeDelegateWindows windows;

    // Every fake as the delegate's peers; the fakes outlive the delegate built from them.
    AppDelegate::Peers peers() { return {diagnostics, program, agentNotices, windows}; }
};

} // namespace zv::test
