#include "agent/AgentLoopManager.h"
#include "agent/AgentIntegrations.h"
#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentWireFrame.h"
#include "foundation/Latch.h"
#include "foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv {

namespace detail_AgentLoopManagerTest {

using namespace std::chrono_literals;
using Json = nlohmann::json;

const QString kSchalter = QStringLiteral("settings.agentModusAktiv");

struct Fixture {
    QString dir;
    QString home = test::makeTempDir(QStringLiteral("home"));
    UserDefaults defaults{test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults")};
    std::vector<TelemetryEvent> events;
    std::vector<TelemetryCounter> counts;
    std::vector<bool> eingangMeldungen;
    std::vector<AgentInboxItem> gemeldet;
    std::unique_ptr<AgentLoopManager> manager;

    explicit Fixture(std::optional<QString> folder = std::nullopt)
        : dir(folder.value_or(test::makeShortSocketDir())) {
        AgentLoopManager::Config config;
        config.store =
            std::make_unique<AgentInboxStore>(AgentInboxPersistence{dir}, AgentCapabilityMatrix::claudeCode(),
                                              AgentInboxStore::NowFunction{}, &defaults);
        AgentIntegrations::Config integrations;
        integrations.home = home;
        integrations.verzeichnis = dir;
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations));
        config.home = home;
        config.defaults = &defaults;
        config.record = [this](const TelemetryEvent& e) { events.push_back(e); };
        config.count = [this](TelemetryCounter c) { counts.push_back(c); };
        config.eingangGeaendert = [this](bool aktiv) { eingangMeldungen.push_back(aktiv); };
        manager = std::make_unique<AgentLoopManager>(std::move(config));
        manager->onGemeldet = [this](const AgentInboxItem& card) { gemeldet.push_back(card); };
    }
    ~Fixture() {
        manager.reset();
        test::scheduler().settle();
    }

    // Agent mode switched on with Grok Build set up, and the receiver started.
    void empfangen() {
        defaults.setBool(kSchalter, true);
        manager->integrations().grok().setStatus(AgentIntegrationStatus::installiert());
        manager->empfaengerStarten();
        ASSERT_TRUE(manager->eingangAktiv());
    }

    long countOf(TelemetryCounter counter) const { return std::count(counts.begin(), counts.end(), counter); }
    template <class P> std::vector<P> eventsOf() const {
        std::vector<P> out;
        for (const auto& e : events)
            if (const auto* p = std::get_if<P>(&e.payload))
                out.push_back(*p);
        return out;
    }

    // Sends one hook frame over the real socket, as the companion does, and waits until the
    // intake has taken it.
    void hook(wire::AgentFrameType type, const Json& payload) {
        const std::string token =
            *wire::agentTokenLesen(wire::agentPfad(QFile::encodeName(dir).toStdString(), "agent.token"));
        const std::string frame = *wire::AgentWireFrame::kodieren(wire::toRaw(type), token, payload.dump());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(manager->server()->socketPath());
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        ::close(fd);
        const qint64 before = accepted;
        ASSERT_TRUE(test::scheduler().pumpUntil(
            [&] { return manager->server()->counters().framesAccepted > before; }));
        accepted = manager->server()->counters().framesAccepted;
        test::scheduler().settle();
    }
    qint64 accepted = 0;
};

AgentInboxItem item(AgentEventKind kind, const char* session) {
    AgentInboxItem out;
    out.id = QUuid::createUuid();
    out.eventKind = kind;
    out.adapter = QStringLiteral("claude_code");
    out.sessionId = QString::fromLatin1(session);
    out.observedAt = test::scheduler().clock().wall();
    return out;
}

} // namespace detail_AgentLoopManagerTest

TEST(AgentLoopManager, SettingsReadTheirTextsWithDefaults) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    EXPECT_EQ(m.vorleseUmfang(), AgentVorleseUmfang::kurz);
    EXPECT_EQ(m.hoerPause(), AgentHoerPause::normal);
    EXPECT_EQ(m.hoerWartezeit(), AgentHoerWartezeit::normal);
    EXPECT_EQ(m.bedenkzeit(), AgentBedenkzeit::normal);

    f.defaults.setString(QStringLiteral("settings.agentVorleseUmfang"), QStringLiteral("meldung"));
    f.defaults.setString(QStringLiteral("settings.agentHoerPause"),
                         QStringLiteral("Lang")); // letter case counts
    f.defaults.setString(QStringLiteral("settings.agentHoerWartezeit"), QStringLiteral("kurz"));
    f.defaults.setBool(QStringLiteral("settings.agentBedenkzeit"), true); // not a text
    EXPECT_EQ(m.vorleseUmfang(), AgentVorleseUmfang::meldung);
    EXPECT_EQ(m.hoerPause(), AgentHoerPause::normal);
    EXPECT_EQ(m.hoerWartezeit(), AgentHoerWartezeit::kurz);
    EXPECT_EQ(m.bedenkzeit(), AgentBedenkzeit::normal);

    EXPECT_EQ(std::vector({agentSekunden(AgentHoerPause::kurz), agentSekunden(AgentHoerPause::normal),
                           agentSekunden(AgentHoerPause::lang)}),
              std::vector({2, 4, 7}));
    EXPECT_EQ(std::vector({agentSekunden(AgentHoerWartezeit::kurz), agentSekunden(AgentHoerWartezeit::normal),
                           agentSekunden(AgentHoerWartezeit::lang)}),
              std::vector({5, 10, 15}));
    EXPECT_EQ(std::vector({agentSekunden(AgentBedenkzeit::kurz), agentSekunden(AgentBedenkzeit::normal),
                           agentSekunden(AgentBedenkzeit::lang)}),
              std::vector({15, 30, 45}));

    QJsonObject payload{{QStringLiteral("last_assistant_message"), 4},
                        {QStringLiteral("lastAssistantMessage"), QStringLiteral("Fertig.")}};
    EXPECT_EQ(AgentLoopManager::letzteAssistentenNachricht(payload), QStringLiteral("Fertig."));
    EXPECT_EQ(AgentLoopManager::letzteAssistentenNachricht({}), std::nullopt);
}

TEST(AgentLoopManager, DraftHandOversAndTheCollapsedDraftPublishOnlyRealChanges) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    int uebergaben = 0, wartet = 0;
    QObject::connect(&m, &AgentLoopManager::entwurfUebergabenChanged, [&] { ++uebergaben; });
    QObject::connect(&m, &AgentLoopManager::handEntwurfWartetChanged, [&] { ++wartet; });

    m.elementeEntfernt({QUuid::createUuid()});
    m.uebergabenEntfernen({QUuid::createUuid()});
    EXPECT_EQ(uebergaben, 0);

    const QUuid id = QUuid::createUuid();
    m.setEingeklappterEntwurf(id);
    EXPECT_TRUE(m.handEntwurfWartet());
    m.setEingeklappterEntwurf(QUuid::createUuid()); // still set: no change to publish
    EXPECT_EQ(wartet, 1);
    m.elementeEntfernt({*m.eingeklappterEntwurf()});
    EXPECT_FALSE(m.handEntwurfWartet());
    EXPECT_EQ(wartet, 2);
}

TEST(AgentLoopManager, ReceiverStartsOnceAndIsReadyOnlyWithSwitchAndIntegration) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    m.empfaengerStarten();
    m.empfaengerStarten();
    ASSERT_NE(m.server(), nullptr);
    EXPECT_TRUE(m.server()->isListening());
    EXPECT_EQ(f.countOf(TelemetryCounter::agentListenerStart), 1);
    EXPECT_EQ(m.empfaengerFehler(), std::nullopt);
    // The switch is off and nothing is set up: listening, but not ready.
    EXPECT_FALSE(m.eingangAktiv());

    f.defaults.setBool(kSchalter, true);
    m.integrations().codex().setStatus(AgentIntegrationStatus::installiert());
    m.eingangAktivAktualisieren();
    EXPECT_TRUE(m.eingangAktiv());

    const QString socket = m.server()->socketPath();
    const int generation = m.eingangsGeneration();
    m.empfangBeenden();
    EXPECT_EQ(m.server(), nullptr);
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_EQ(m.eingangsGeneration(), generation + 1);
    EXPECT_FALSE(m.eingangAktiv());
    EXPECT_EQ(f.eingangMeldungen, std::vector({true, false}));
}

TEST(AgentLoopManager, FailedStartShowsWhyAndStaysNotReady) {
    using namespace detail_AgentLoopManagerTest;
    // A folder whose socket path would be 104 bytes long.
    QString folder = test::makeShortSocketDir();
    folder += QLatin1Char('/') + QString(93 - folder.size() - 1, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ((folder + QStringLiteral("/agent.sock")).toUtf8().size(), 104);
    Fixture f(folder);
    f.defaults.setBool(kSchalter, true);
    f.manager->integrations().grok().setStatus(AgentIntegrationStatus::installiert());
    f.manager->empfaengerStarten();
    EXPECT_EQ(f.manager->server(), nullptr);
    EXPECT_FALSE(f.manager->eingangAktiv());
    EXPECT_EQ(
        f.manager->empfaengerFehler(),
        QStringLiteral("Der lokale Empfänger konnte nicht gestartet werden – der Ablageort auf diesem Mac "
                       "ergibt einen zu langen Pfad."));
    const auto failures = f.eventsOf<TelemetryEvent::AgentListenerFailed>();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].why, TelemetryEvent::AgentListenerFailure::pathTooLong);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Agent-Socket konnte nicht gestartet werden.")));

    // The next start tries again with a new server.
    f.manager->empfaengerStarten();
    EXPECT_EQ(f.countOf(TelemetryCounter::agentListenerStart), 2);
}

TEST(AgentLoopManager, HookEventsBecomeCardsAndReportWhatTheyAre) {
    using namespace detail_AgentLoopManagerTest;
    using wire::AgentFrameType;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;

    f.hook(AgentFrameType::claudeHook, {{"hook_event_name", "Stop"},
                                        {"session_id", "s1"},
                                        {"cwd", "/home/dev/shop"},
                                        {"last_assistant_message", "Fertig."}});
    ASSERT_EQ(f.gemeldet.size(), 1u);
    EXPECT_EQ(f.gemeldet[0].eventKind, AgentEventKind::turnCompleted);
    EXPECT_TRUE(m.store().element(f.gemeldet[0].id).has_value());
    EXPECT_EQ(f.countOf(TelemetryCounter::agentEventIn), 1);
    EXPECT_EQ(f.defaults.doubleValue(QStringLiteral("agent.letzteMeldung.claude_code")),
              std::chrono::duration<double>(test::scheduler().clock().wall().time_since_epoch()).count());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Agent-Ereignis: Karte turn_completed (claude_code)")));

    // Two unknown events: both cards, one report.
    f.hook(AgentFrameType::claudeHook, {{"hook_event_name", "Whatever"}, {"session_id", "s1"}});
    f.hook(AgentFrameType::claudeHook, {{"hook_event_name", "Whatever"}, {"session_id", "s2"}});
    EXPECT_EQ(f.gemeldet.size(), 3u);
    // A repeated completion is dropped with its log line and no telemetry.
    f.hook(AgentFrameType::claudeHook, {{"hook_event_name", "Stop"},
                                        {"session_id", "s1"},
                                        {"cwd", "/home/dev/shop"},
                                        {"last_assistant_message", "Fertig."}});
    EXPECT_EQ(f.gemeldet.size(), 3u);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("dropped_duplicate_completion (claude_code)")));
    // A payload that is no object reaches the normaliser, which drops it as malformed.
    f.hook(AgentFrameType::codexHook, Json::array({1, 2}));
    const auto rejections = f.eventsOf<TelemetryEvent::AgentEventsRejected>();
    ASSERT_EQ(rejections.size(), 2u);
    EXPECT_EQ(rejections[0].why, TelemetryEvent::AgentEventRejection::unknownEvent);
    EXPECT_EQ(rejections[0].tool, TelemetryEvent::AgentTool::claude);
    EXPECT_EQ(rejections[1].why, TelemetryEvent::AgentEventRejection::malformed);
    EXPECT_EQ(rejections[1].tool, TelemetryEvent::AgentTool::codex);
}

TEST(AgentLoopManager, IntakeDropsBackgroundRunsSelfReviewedApprovalsAndGrokSessionMoves) {
    using namespace detail_AgentLoopManagerTest;
    using wire::AgentFrameType;
    Fixture f;
    f.empfangen();
    // A Codex session started by `codex exec`, whose approvals a reviewer other than the user takes.
    const QString sessionId = QStringLiteral("0193a6f2-1111-7000-8000-00000000000a");
    const QString sessions = f.home + QStringLiteral("/.codex/sessions/2026/01/01");
    ASSERT_TRUE(QDir().mkpath(sessions));
    const QString transcript =
        sessions + QStringLiteral("/rollout-2026-01-01T00-00-00-") + sessionId + QStringLiteral(".jsonl");
    const auto writeTranscript = [&](const char* source) {
        QFile file(transcript);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            Json{{"type", "session_meta"}, {"payload", {{"source", source}, {"approvals_reviewer", "auto"}}}}
                .dump()
                .c_str());
        file.write("\n");
    };
    writeTranscript("exec");
    const Json codexStop = {{"hook_event_name", "Stop"},
                            {"session_id", sessionId.toStdString()},
                            {"transcript_path", transcript.toStdString()}};
    f.hook(AgentFrameType::codexHook, codexStop);
    EXPECT_TRUE(f.gemeldet.empty());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Agent-Ereignis verworfen: Hintergrundlauf (codex)")));
    // The verdict is kept for the session: a changed file has no effect.
    writeTranscript("cli");
    f.hook(AgentFrameType::codexHook, codexStop);
    EXPECT_TRUE(f.gemeldet.empty());

    // A fresh session of an interactive Codex: its approvals reviewed elsewhere are dropped, its
    // other events pass.
    const QString other = QStringLiteral("0193a6f2-1111-7000-8000-00000000000b");
    const QString otherTranscript =
        sessions + QStringLiteral("/rollout-2026-01-01T00-00-01-") + other + QStringLiteral(".jsonl");
    ASSERT_TRUE(QFile::copy(transcript, otherTranscript));
    const Json permission = {{"hook_event_name", "PermissionRequest"},
                             {"session_id", other.toStdString()},
                             {"transcript_path", otherTranscript.toStdString()},
                             {"tool_name", "Bash"},
                             {"tool_input", {{"command", "ls"}}}};
    f.hook(AgentFrameType::codexHook, permission);
    EXPECT_TRUE(f.gemeldet.empty());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Codex prüft die Freigabe selbst")));
    Json stop = permission;
    stop["hook_event_name"] = "Stop";
    f.hook(AgentFrameType::codexHook, stop);
    EXPECT_EQ(f.gemeldet.size(), 1u);

    // A Claude Code event is never taken for a background run.
    f.hook(AgentFrameType::claudeHook, {{"hook_event_name", "StopFailure"},
                                        {"session_id", sessionId.toStdString()},
                                        {"transcript_path", transcript.toStdString()}});
    EXPECT_EQ(f.gemeldet.size(), 2u);

    // Grok's prompt submissions and cancelled stops never become cards; its stop goes on.
    f.hook(AgentFrameType::grokHook, {{"hook_event_name", "UserPromptSubmit"}, {"session_id", "g1"}});
    f.hook(AgentFrameType::grokHook, {{"hook_event_name", "UserPromptSubmit"}});
    f.hook(AgentFrameType::grokHook,
           {{"hook_event_name", "StopCancelled"}, {"sessionId", "g1"}, {"promptId", "p"}});
    EXPECT_EQ(f.gemeldet.size(), 2u);
    EXPECT_EQ(f.countOf(TelemetryCounter::agentEventIn), 2);
    f.hook(AgentFrameType::grokHook, {{"hook_event_name", "Stop"}, {"session_id", "g1"}});
    EXPECT_EQ(f.countOf(TelemetryCounter::agentEventIn), 3);
}

TEST(AgentLoopManager, GrokSessionMoveNeedsItsIds) {
    const auto event = [](const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); };
    using Moved = GrokSitzungsWechsel;
    EXPECT_EQ(grokSitzungsWechsel(event(R"({"hook_event_name":"Stop","session_id":"a"})")), std::nullopt);
    EXPECT_EQ(grokSitzungsWechsel(event(R"({"hookEventName":"user_prompt_submit","sessionId":"a"})")),
              (std::variant<Moved, GrokSitzungsWechselOhneIds>(Moved{QStringLiteral("a"), std::nullopt})));
    EXPECT_EQ(
        grokSitzungsWechsel(
            event(R"({"hook_event_name":"stop_cancelled","session_id":"a","prompt_id":"p"})")),
        (std::variant<Moved, GrokSitzungsWechselOhneIds>(Moved{QStringLiteral("a"), QStringLiteral("p")})));
    EXPECT_EQ(
        grokSitzungsWechsel(event(
            R"({"hook_event_name":"StopCancelled","session_id":"a","promptId":"p","subagentType":"x"})")),
        (std::variant<Moved, GrokSitzungsWechselOhneIds>(GrokSitzungsWechselOhneIds{})));
}

TEST(AgentLoopManager, HooksOutsideReadyAgentModeAndFromAStoppedReceiverAreIgnored) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    // Switched off while the receiver still runs: the frame is taken, but no card.
    f.defaults.setBool(kSchalter, false);
    f.hook(wire::AgentFrameType::claudeHook, {{"hook_event_name", "Stop"}, {"session_id", "s1"}});
    EXPECT_TRUE(f.gemeldet.empty());
    EXPECT_TRUE(f.manager->store().items().isEmpty());
}

TEST(AgentLoopManager, WaitingSessionsCountOncePerSession) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.manager->store().einfuegenOderErsetzen(item(AgentEventKind::permission, "s1"));
    f.manager->store().einfuegenOderErsetzen(item(AgentEventKind::question, "s1"));
    f.manager->store().einfuegenOderErsetzen(item(AgentEventKind::needsAttention, "s2"));
    f.manager->store().einfuegenOderErsetzen(item(AgentEventKind::turnCompleted, "s3"));
    ASSERT_EQ(f.manager->store().offeneAnliegen().size(), 3);
    EXPECT_EQ(f.manager->wartendeUebersicht(), 2);
    EXPECT_FALSE(f.manager->agentBeschaeftigt());
}

TEST(AgentLoopManager, ShutdownWritesCancelledRequestsBeforeItReturns) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentInboxItem waiting = item(AgentEventKind::question, "s1");
    waiting.requestState = AgentRequestState::open;
    f.manager->store().einfuegenOderErsetzen(waiting);
    const QString socket = f.manager->server()->socketPath();

    f.manager->herunterfahren();
    // No settling: the file is final when the call returns.
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_FALSE(f.manager->eingangAktiv());
    const AgentInboxLoad stored = AgentInboxPersistence{f.dir}.load();
    ASSERT_EQ(stored.items.size(), 1);
    EXPECT_EQ(stored.items[0].requestState, AgentRequestState::cancelled);
}

TEST(AgentLoopManager, SessionRecordsAreReadOneAtATime) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    const QString sessions = f.home + QStringLiteral("/.claude/sessions");
    ASSERT_TRUE(QDir().mkpath(sessions));
    QFile file(sessions + QStringLiteral("/4242.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"pid":4242,"sessionId":"s1","cwd":"/home/dev/shop","name":"Shop"})");
    file.close();
    int published = 0;
    QObject::connect(f.manager.get(), &AgentLoopManager::sessionEintraegeChanged, [&] { ++published; });
    f.manager->registryNeuLesen();
    f.manager->registryNeuLesen();
    f.manager->registryNeuLesen();
    EXPECT_TRUE(f.manager->registryLesenLaeuft());
    test::scheduler().settle();
    EXPECT_FALSE(f.manager->registryLesenLaeuft());
    // The second read found the same records and published nothing.
    EXPECT_EQ(published, 1);
    AgentInboxItem item;
    item.adapter = QStringLiteral("claude_code");
    item.sessionId = QStringLiteral("s1");
    ASSERT_TRUE(f.manager->sessionEintrag(item).has_value());
    item.adapter = QStringLiteral("codex");
    EXPECT_FALSE(f.manager->sessionEintrag(item).has_value());
}

} // namespace zv
