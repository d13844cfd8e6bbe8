// The application object as the one composition root: everything started in one order, the
// shared accessors pointing at its instances, real I/O reaching its peers, and everything torn
// down in the reverse order.

#include "agent/AgentInboxStore.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentSocketServer.h"
#include "app/Application.h"
#include "audio/AudioInputDevices.h"
#include "audio/CaptureEngine.h"
#include "audio/OtherAudioSilencer.h"
#include "diagnostics/HangProbe.h"
#include "diagnostics/SettingsTelemetry.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryMilestones.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "support/AgentLoopState.h"
#include "support/ChildProcess.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/settings/AgentModusPageModel.h"
#include "views/settings/SettingsViewModels.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::test {

namespace detail_CompositionRootTest {

// True when a listener accepts a connection at `path` right now.
bool connects(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

Application::Options simulated(const QString& serviceURL) {
    Application::Options options;
    options.service = ServiceConfig::fromSetting(serviceURL);
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    return options;
}

} // namespace detail_CompositionRootTest

TEST(CompositionRoot, StartsEverythingAndStopsInReverseOrder) {
    using detail_CompositionRootTest::connects;
    ServiceFixture server;
    EXPECT_EQ(APIClient::shared(), nullptr); // nothing exists before the application object
    EXPECT_EQ(TelemetryBuffer::sharedPointer(), nullptr);

    auto app = std::make_unique<Application>(detail_CompositionRootTest::simulated(server.baseURL()));

    // Each accessor hands out the application object's own instance.
    EXPECT_EQ(APIClient::shared(), &app->apiClient());
    EXPECT_EQ(TelemetryUploader::shared(), &app->telemetryUploader());
    EXPECT_NE(AppCompatibilityGate::shared(), nullptr);
    EXPECT_NE(TelemetryBuffer::sharedPointer(), nullptr);
    EXPECT_NE(TelemetryMilestones::shared(), nullptr);
    EXPECT_NE(HangProbe::shared(), nullptr);
    EXPECT_NE(SettingsTelemetry::shared(), nullptr);
    EXPECT_EQ(&ZVDiag::shared(), SharedInstance<ZVDiag>::get());
    EXPECT_EQ(&TelemetryContext::shared(), SharedInstance<TelemetryContext>::get());
    EXPECT_NE(SharedInstance<ZVDiag>::get(), nullptr);

    // The API client talks to the configured service: a request arrives there.
    EXPECT_EQ(app->apiClient().routerURL(), server.routerURL());
    // (Announcements are fetched from the same service at start.)
    app->apiClient().probeUsage();
    const auto usageArrived = [&] {
        const RequestList requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [](const HttpRequest& r) {
            return r.queryValue(QStringLiteral("r")) == QLatin1String("usage");
        });
    };
    ASSERT_TRUE(scheduler().pumpUntil(usageArrived));

    // Agent mode is switched off: once launch has finished the loop runs, but nothing listens.
    scheduler().settle();
    EXPECT_EQ(test::stateOf(app->agentLoop().receiver()).server, nullptr);
    EXPECT_FALSE(app->agentLoop().eingangAktiv());

    // The inbox joins dictated draft segments and finds a finished turn's closing question.
    EXPECT_EQ(agentEntwurfVerbinden(QStringLiteral("Erst"), QStringLiteral("  dann ")),
              QStringLiteral("Erst dann"));

    const QStringList started = app->lifecycle();
    for (const char* name :
         {"defaults", "telemetry buffer", "diagnostic log", "telemetry uploader", "API client", "settings",
          "session", "account", "announcements", "account messages", "settings telemetry", "agent loop",
          "dictation pipeline", "agent round wiring", "agent round keeper", "QML engine"})
        EXPECT_TRUE(started.contains(QStringLiteral("start ") + QLatin1String(name))) << name;
    // Peers come up before the ones that use them.
    EXPECT_LT(started.indexOf(QStringLiteral("start history")),
              started.indexOf(QStringLiteral("start dictation pipeline")));
    EXPECT_LT(started.indexOf(QStringLiteral("start API client")),
              started.indexOf(QStringLiteral("start session")));
    EXPECT_LT(started.indexOf(QStringLiteral("start session")),
              started.indexOf(QStringLiteral("start account")));

    app->stop();
    scheduler().settle();

    // Every start has its stop, in exactly the reverse order.
    const QStringList all = app->lifecycle();
    ASSERT_EQ(all.size(), 2 * started.size());
    for (qsizetype i = 0; i < started.size(); ++i) {
        QString expected = started[started.size() - 1 - i];
        expected.replace(0, 5, QStringLiteral("stop"));
        EXPECT_EQ(all[started.size() + i], expected);
    }
    // Nothing stays installed, and the socket is gone with its listener.
    EXPECT_EQ(APIClient::shared(), nullptr);
    EXPECT_EQ(TelemetryUploader::shared(), nullptr);
    EXPECT_EQ(AppCompatibilityGate::shared(), nullptr);
    EXPECT_EQ(TelemetryBuffer::sharedPointer(), nullptr);
    EXPECT_EQ(SharedInstance<ZVDiag>::get(), nullptr);
    EXPECT_EQ(SharedInstance<TelemetryContext>::get(), nullptr);

    app.reset(); // a second teardown finds nothing left to do
}

TEST(CompositionRoot, AudioStartsOnThePlatformAndUndoesWhatACrashedRunLeftMuted) {
    ServiceFixture server;
    const ApplicationPaths paths(AppInfo::current().bundleIdentifier);
    const QString silenced = QString::fromLatin1(OtherAudioSilencer::kRecordKey);
    {
        // A crashed run had silenced another program's stream and never unmuted it.
        UserDefaults crashed(paths.defaultsFile());
        crashed.set(silenced, QVariantList{QVariantMap{{QStringLiteral("index"), qint64(77)}}});
        crashed.flush();
    }
    auto app = std::make_unique<Application>(detail_CompositionRootTest::simulated(server.baseURL()));
    scheduler().settle();
    // The stream is gone by now, which counts as unmuted: the record is cleared.
    EXPECT_FALSE(app->userDefaults().arrayValue(silenced).has_value());

    // The inbox joins dictated draft segments and finds a finished turn's closing question.
    EXPECT_EQ(agentEntwurfVerbinden(QStringLiteral("Erst"), QStringLiteral("  dann ")),
              QStringLiteral("Erst dann"));

    const QStringList started = app->lifecycle();
    for (const char* name :
         {"audio files", "capture engine", "audio input devices", "dictation tones", "other audio control",
          "other audio silencer", "microphone occupancy", "level probe", "normalised playback"})
        EXPECT_TRUE(started.contains(QStringLiteral("start ") + QLatin1String(name))) << name;
    EXPECT_LT(started.indexOf(QStringLiteral("start defaults")),
              started.indexOf(QStringLiteral("start audio files")));
    EXPECT_LT(started.indexOf(QStringLiteral("start other audio control")),
              started.indexOf(QStringLiteral("start other audio silencer")));
    EXPECT_LT(started.indexOf(QStringLiteral("start normalised playback")),
              started.indexOf(QStringLiteral("start QML engine")));

    // The capture engine and the input catalogue work on the platform's microphone.
    auto* microphone = dynamic_cast<sim::SimAudioCapture*>(app->platform().audioCapture.get());
    ASSERT_NE(microphone, nullptr);
    microphone->addDevice({.id = 5, .uid = QStringLiteral("sim-mic")});
    microphone->setDefaultInput(5);
    EXPECT_EQ(app->audioInputDevices().defaultInputUID(), QStringLiteral("sim-mic"));
    // The engine answers on its control queue's thread: 1 for a running capture, -1 for a failure.
    std::atomic<int> capturing{0};
    app->captureEngine()->start(std::nullopt, 1,
                                [&](CaptureResult r) { capturing = r.has_value() ? 1 : -1; });
    for (int i = 0; i < 100 && capturing == 0; ++i)
        scheduler().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(capturing, 1);
    EXPECT_NE(app->playbackEngines().open(QStringLiteral("/nonexistent.m4a")), nullptr);

    EXPECT_TRUE(microphone->hasDeviceListener());

    // Stopping while capture runs lets the microphone go and leaves nothing to play with.
    app->stop();
    scheduler().settle();
    EXPECT_EQ(app->captureEngine(), nullptr);
    EXPECT_FALSE(microphone->hasDeviceListener());
    EXPECT_EQ(app->playbackEngines().open(QStringLiteral("/nonexistent.m4a")), nullptr);
}

// The agent's Stop hook as the coding agent runs it: the real companion beside the app's socket
// forwards a finished turn, and the inbox keeps its closing question for the voice round.
TEST(CompositionRoot, AgentStopHookYieldsAnItemWithItsClosingQuestion) {
    using detail_CompositionRootTest::connects;
    ServiceFixture server;
    auto app = std::make_unique<Application>(detail_CompositionRootTest::simulated(server.baseURL()));
    scheduler().settle();
    // No agent tool is present here: Grok Build counts as set up, and the switch goes on.
    AgentLoopManager& loop = app->agentLoop();
    loop.integrations().grok().setStatus(AgentIntegrationStatus::installiert());
    app->userDefaults().setBool(QStringLiteral("settings.agentModusAktiv"), true);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return loop.eingangAktiv(); }, std::chrono::seconds(30)));
    ASSERT_NE(test::stateOf(loop.receiver()).server, nullptr);
    const QString socketPath = test::stateOf(loop.receiver()).server->socketPath();
    EXPECT_TRUE(connects(socketPath));
    const QString folder = QFileInfo(socketPath).absolutePath();
    const QString companion = folder + QStringLiteral("/zelvan-agent");
    ASSERT_TRUE(QFile::copy(binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent"), companion));

    const nlohmann::json hook = {
        {"hook_event_name", "Stop"},
        {"session_id", "sess-1"},
        {"cwd", "/home/dev/shop"},
        {"last_assistant_message", "Ich habe die Tests repariert.\n\nSoll ich die Änderung committen?"}};
    QProcess process;
    endWithTest(process);
    process.start(companion, {QStringLiteral("stop")});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(QByteArray::fromStdString(hook.dump()));
    process.closeWriteChannel();
    // The app gives no hands-free answer here, so the companion forwards the event and ends.
    ASSERT_TRUE(scheduler().pumpUntil([&] { return process.state() == QProcess::NotRunning; },
                                      std::chrono::seconds(30)));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app->agentInbox().items().isEmpty(); },
                                      std::chrono::seconds(30)));
    const AgentInboxItem item = app->agentInbox().items().front();
    EXPECT_EQ(item.eventKind, AgentEventKind::turnCompleted);
    EXPECT_EQ(item.sessionId, QStringLiteral("sess-1"));
    EXPECT_EQ(item.schlussfrage, QStringLiteral("Soll ich die Änderung committen?"));

    // In hands-free mode the context hook of a new session hears so from the app.
    app->userDefaults().setBool(QStringLiteral("settings.agentFreisprechen"), true);
    QProcess context;
    endWithTest(context);
    context.start(companion, {QStringLiteral("context")});
    ASSERT_TRUE(context.waitForStarted(10000));
    context.write(QByteArray::fromStdString(nlohmann::json{
        {"hook_event_name", "SessionStart"},
        {"session_id", "sess-2"},
        {"cwd", "/home/dev/shop"}}.dump()));
    context.closeWriteChannel();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return context.state() == QProcess::NotRunning; },
                                      std::chrono::seconds(30)));
    const nlohmann::json output =
        nlohmann::json::parse(context.readAllStandardOutput().toStdString(), nullptr, false);
    ASSERT_TRUE(output.is_object());
    EXPECT_EQ(output["hookSpecificOutput"]["hookEventName"], "SessionStart");
    EXPECT_TRUE(output["hookSpecificOutput"]["additionalContext"].is_string());

    // The settings page's "Panel öffnen" shows the panel. (After the context hook: the hook waits
    // only 300 ms of wall time for the app's answer, and the panel's first frames, slow under the
    // sanitizers, would hold the main thread that answers.)
    ASSERT_NE(app->agentPanel(), nullptr);
    EXPECT_FALSE(app->agentPanel()->panelSichtbar());
    app->settingsViews().agent()->openPanel();
    EXPECT_TRUE(scheduler().pumpUntil([&] { return app->agentPanel()->panelSichtbar(); }));
    app->stop();
    scheduler().settle();
    // The socket is gone with its listener.
    EXPECT_FALSE(connects(socketPath));
    EXPECT_FALSE(QFile::exists(socketPath));
}

TEST(CompositionRoot, TestsInstallTheirOwnInstances) {
    ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient own(server.routerURL(), &gate);
    SharedInstance<APIClient>::Scope scope(&own);
    {
        Application app(detail_CompositionRootTest::simulated(server.baseURL()));
        EXPECT_EQ(APIClient::shared(), &app.apiClient());
    }
    // The application object's teardown gives the test's instance back.
    EXPECT_EQ(APIClient::shared(), &own);
}

} // namespace zv::test
