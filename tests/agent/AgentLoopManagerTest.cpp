#include "agent/AgentLoopManager.h"
#include "FakeAgentTool.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentSprache.h"
#include "agent/AgentVorleser.h"
#include "agent/wire/AgentReadingInstruction.h"
#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentWireFrame.h"
#include "audio/MicrophoneOccupancy.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "platform/audio/UnavailableSoundServer.h"
#include "platform/audio/sim/SimStreamPlayback.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "platform/language/sim/SimLanguageRecognizer.h"
#include "platform/process/linux/PosixProcessSpawner.h"
#include "platform/speech/sim/SimSpeechSynthesizer.h"
#include "support/AgentLoopFakes.h"
#include "support/AgentLoopState.h"
#include "support/FesteAgentSprache.h"
#include "support/StateOf.h"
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

struct Fixture : TelemetrySink {
    QString dir;
    QString home = test::makeTempDir(QStringLiteral("home"));
    UserDefaults defaults{test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults")};
    std::vector<TelemetryEvent> events;
    std::vector<TelemetryCounter> counts;
    std::vector<bool> eingangMeldungen;
    std::vector<AgentInboxItem> gemeldet;
    test::AgentDiktatWeiche diktatWeiche;
    test::AgentPanelWeiche panelWeiche;
    sim::SimFileWatcher fileWatcher;
    std::unique_ptr<AgentLoopManager> manager;

    void record(const TelemetryEvent& e) override { events.push_back(e); }
    void count(TelemetryCounter c) override { counts.push_back(c); }

    explicit Fixture(std::optional<QString> folder = std::nullopt,
                     std::optional<QStringList> codexOrte = std::nullopt)
        : dir(folder.value_or(test::makeShortSocketDir())) {
        AgentLoopManager::Config config;
        config.store = std::make_unique<AgentInboxStore>(AgentInboxPersistence{dir},
                                                         AgentCapabilityMatrix::claudeCode(), &defaults);
        AgentIntegrations::Config integrations;
        integrations.home = home;
        integrations.verzeichnis = dir;
        if (codexOrte) {
            integrations.codexOrte = std::move(codexOrte);
            integrations.spawner = std::make_shared<PosixProcessSpawner>();
        }
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), *this);
        config.home = home;
        config.defaults = &defaults;
        manager = std::make_unique<AgentLoopManager>(std::move(config), *this, diktatWeiche, panelWeiche,
                                                     fileWatcher);
        QObject::connect(manager.get(), &AgentLoopManager::eingangAktivChanged,
                         [this] { eingangMeldungen.push_back(manager->eingangAktiv()); });
        QObject::connect(&manager->announcer(), &AgentAnnouncer::kartenMeldung,
                         [this](const AgentInboxItem& card) { gemeldet.push_back(card); });
    }
    ~Fixture() {
        manager.reset();
        test::scheduler().settle();
    }

    // Agent mode switched on with Grok Build set up, the inbox read and the receiver started.
    void empfangen() {
        defaults.setBool(kSchalter, true);
        manager->integrations().grok().setStatus(AgentIntegrationStatus::installiert());
        manager->inboxLaden();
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
        const QByteArray path = QFile::encodeName(test::stateOf(manager->receiver()).server->socketPath());
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        ::close(fd);
        const qint64 before = accepted;
        ASSERT_TRUE(test::scheduler().pumpUntil([&] {
            return test::stateOf(*test::stateOf(manager->receiver()).server).counters.framesAccepted > before;
        }));
        accepted = test::stateOf(*test::stateOf(manager->receiver()).server).counters.framesAccepted;
        test::scheduler().settle();
    }
    qint64 accepted = 0;

    // A held request as the companion sends it; the connection stays open for its replies.
    struct Held {
        int fd = -1;
        std::string buffer;
        ~Held() {
            if (fd >= 0)
                ::close(fd);
        }
        // The reply frames that have arrived so far; `closed` tells whether the app closed its end.
        std::vector<Json> replies(bool* closed = nullptr) {
            char chunk[4096];
            bool ended = false;
            for (;;) {
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) {
                    buffer.append(chunk, std::size_t(n));
                    continue;
                }
                ended = n == 0;
                break;
            }
            if (closed)
                *closed = ended;
            std::vector<Json> out;
            for (const std::string& payload : payloads())
                out.push_back(Json::parse(payload));
            return out;
        }
        // The reply frames' payloads as they were written, from what has arrived so far.
        std::vector<std::string> payloads() const {
            std::vector<std::string> out;
            if (const auto decoded = wire::AgentWireFrame::dekodieren(buffer))
                for (const auto& frame : decoded->frames)
                    out.push_back(frame.payload);
            return out;
        }
    };
    int connect() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(test::stateOf(manager->receiver()).server->socketPath());
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    }
    std::string token() const {
        return *wire::agentTokenLesen(wire::agentPfad(QFile::encodeName(dir).toStdString(), "agent.token"));
    }
    std::unique_ptr<Held> request(const Json& payload,
                                  wire::AgentFrameType type = wire::AgentFrameType::request) {
        auto held = std::make_unique<Held>();
        held->fd = connect();
        const std::string frame = *wire::AgentWireFrame::kodieren(wire::toRaw(type), token(), payload.dump());
        EXPECT_EQ(::send(held->fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        const qint64 before = accepted + rejected();
        EXPECT_TRUE(test::scheduler().pumpUntil([&] { return accepted_() + rejected() > before; }));
        accepted = accepted_();
        test::scheduler().settle();
        return held;
    }
    qint64 accepted_() const {
        return test::stateOf(*test::stateOf(manager->receiver()).server).counters.framesAccepted;
    }
    qint64 rejected() const {
        return test::stateOf(*test::stateOf(manager->receiver()).server).counters.framesRejectedMalformed;
    }
    // Waits until the app has answered or closed the connection.
    std::vector<Json> replies(Held& held, bool* closed = nullptr) {
        std::vector<Json> out;
        bool ended = false;
        test::scheduler().pumpUntil([&] {
            out = held.replies(&ended);
            return ended;
        });
        if (closed)
            *closed = ended;
        return out;
    }
};

Json question(const std::string& nonce, Json extra = Json::object()) {
    Json payload = {{"request_nonce", nonce}, {"question", "Welche Datenbank?"}, {"session_id", "s1"}};
    payload.update(extra);
    return payload;
}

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
    EXPECT_EQ(m.modeSettings().vorleseUmfang(), AgentVorleseUmfang::kurz);
    EXPECT_EQ(m.modeSettings().hoerPause(), AgentHoerPause::normal);
    EXPECT_EQ(m.modeSettings().hoerWartezeit(), AgentHoerWartezeit::normal);
    EXPECT_EQ(m.modeSettings().bedenkzeit(), AgentBedenkzeit::normal);

    f.defaults.setString(QStringLiteral("settings.agentVorleseUmfang"), QStringLiteral("meldung"));
    f.defaults.setString(QStringLiteral("settings.agentHoerPause"),
                         QStringLiteral("Lang")); // letter case counts
    f.defaults.setString(QStringLiteral("settings.agentHoerWartezeit"), QStringLiteral("kurz"));
    f.defaults.setBool(QStringLiteral("settings.agentBedenkzeit"), true); // not a text
    EXPECT_EQ(m.modeSettings().vorleseUmfang(), AgentVorleseUmfang::meldung);
    EXPECT_EQ(m.modeSettings().hoerPause(), AgentHoerPause::normal);
    EXPECT_EQ(m.modeSettings().hoerWartezeit(), AgentHoerWartezeit::kurz);
    EXPECT_EQ(m.modeSettings().bedenkzeit(), AgentBedenkzeit::normal);

    EXPECT_EQ(std::vector({agentSekunden(AgentHoerPause::kurz), agentSekunden(AgentHoerPause::normal),
                           agentSekunden(AgentHoerPause::lang)}),
              std::vector({2, 4, 7}));
    EXPECT_EQ(std::vector({agentSekunden(AgentHoerWartezeit::kurz), agentSekunden(AgentHoerWartezeit::normal),
                           agentSekunden(AgentHoerWartezeit::lang)}),
              std::vector({5, 10, 15}));
    EXPECT_EQ(std::vector({agentSekunden(AgentBedenkzeit::kurz), agentSekunden(AgentBedenkzeit::normal),
                           agentSekunden(AgentBedenkzeit::lang)}),
              std::vector({15, 30, 45}));
}

TEST(AgentLoopManager, DraftHandOversAndTheCollapsedDraftPublishOnlyRealChanges) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    int uebergaben = 0, wartet = 0;
    QObject::connect(&m.drafts(), &AgentDraftHandovers::entwurfUebergabenChanged, [&] { ++uebergaben; });
    QObject::connect(&m.drafts(), &AgentDraftHandovers::handEntwurfWartetChanged, [&] { ++wartet; });

    Q_EMIT m.store().itemsRemoved({QUuid::createUuid()});
    m.drafts().uebergabenEntfernen({QUuid::createUuid()});
    EXPECT_EQ(uebergaben, 0);

    const QUuid id = QUuid::createUuid();
    m.drafts().setEingeklappterEntwurf(id);
    EXPECT_TRUE(m.drafts().handEntwurfWartet());
    m.drafts().setEingeklappterEntwurf(QUuid::createUuid()); // still set: no change to publish
    EXPECT_EQ(wartet, 1);
    Q_EMIT m.store().itemsRemoved({*m.drafts().eingeklappterEntwurf()});
    EXPECT_FALSE(m.drafts().handEntwurfWartet());
    EXPECT_EQ(wartet, 2);
}

TEST(AgentLoopManager, ReceiverStartsOnceAndIsReadyOnlyWithSwitchAndIntegration) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    m.empfaengerStarten();
    m.empfaengerStarten();
    ASSERT_NE(test::stateOf(m.receiver()).server, nullptr);
    EXPECT_TRUE(QFile::exists(test::stateOf(m.receiver()).server->socketPath()));
    EXPECT_EQ(f.countOf(TelemetryCounter::agentListenerStart), 1);
    EXPECT_EQ(m.receiver().empfaengerFehler(), std::nullopt);
    // The switch is off and nothing is set up: listening, but not ready.
    EXPECT_FALSE(m.eingangAktiv());

    f.defaults.setBool(kSchalter, true);
    m.integrations().codex().setStatus(AgentIntegrationStatus::installiert());
    m.empfaengerStarten();
    EXPECT_TRUE(m.eingangAktiv());

    const QString socket = test::stateOf(m.receiver()).server->socketPath();
    const int generation = test::stateOf(m.receiver()).eingangsGeneration;
    m.empfangBeenden();
    EXPECT_EQ(test::stateOf(m.receiver()).server, nullptr);
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_EQ(test::stateOf(m.receiver()).eingangsGeneration, generation + 1);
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
    EXPECT_EQ(test::stateOf(f.manager->receiver()).server, nullptr);
    EXPECT_FALSE(f.manager->eingangAktiv());
    EXPECT_EQ(f.manager->receiver().empfaengerFehler(),
              QStringLiteral(
                  "Der lokale Empfänger konnte nicht gestartet werden – der Ablageort auf diesem Computer "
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

TEST(AgentLoopManager, AnEventBecomesItsCardWhileTheSessionRecordsAreStillBeingRead) {
    using namespace detail_AgentLoopManagerTest;
    using wire::AgentFrameType;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    // The read the start began has ended: the record below is new to the names.
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !test::stateOf(m.names()).registryLesenLaeuft; }));
    const QString sessions = f.home + QStringLiteral("/.claude/sessions");
    ASSERT_TRUE(QDir().mkpath(sessions));
    QFile record(sessions + QStringLiteral("/1.json"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(R"({"sessionId":"s1","name":"Shop"})");
    record.close();
    // The records are slow to read: their read waits behind a job that holds the sessions queue.
    auto gate = std::make_shared<Latch>();
    test::stateOf(m.names()).queue->post([gate] { Scheduler::current().wait(*gate, 1h); });

    f.hook(AgentFrameType::claudeHook,
           {{"hook_event_name", "Stop"}, {"session_id", "s1"}, {"turn_id", "t1"}});
    ASSERT_EQ(f.gemeldet.size(), 1u) << "the card is announced while the read still waits";
    EXPECT_EQ(f.gemeldet[0].titel, std::nullopt);
    EXPECT_TRUE(test::stateOf(m.names()).registryLesenLaeuft);

    // Once read, the name goes to the session's card; the next card of the session carries it
    // when it is announced.
    gate->countDown();
    test::scheduler().settle();
    EXPECT_EQ(m.store().element(f.gemeldet[0].id)->titel, QStringLiteral("Shop"));
    f.hook(AgentFrameType::claudeHook,
           {{"hook_event_name", "Notification"}, {"session_id", "s1"}, {"message", "Claude wartet"}});
    ASSERT_EQ(f.gemeldet.size(), 2u);
    EXPECT_EQ(f.gemeldet[1].titel, QStringLiteral("Shop"));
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

TEST(AgentLoopManager, AGrokSessionMovingOnClearsItsCardsUnderIdsCutAsTheCardsAre) {
    using namespace detail_AgentLoopManagerTest;
    using wire::AgentFrameType;
    Fixture f;
    f.empfangen();
    const std::string session(300, 's');
    const std::string prompt(300, 'p');
    f.hook(AgentFrameType::grokHook,
           {{"hook_event_name", "Stop"}, {"session_id", session}, {"prompt_id", prompt}});
    ASSERT_EQ(f.manager->store().items().size(), 1);
    EXPECT_EQ(f.manager->store().items().first().sessionId.size(), 256);
    // The stop the user cancelled names its prompt: that turn's card goes.
    f.hook(AgentFrameType::grokHook,
           {{"hook_event_name", "StopCancelled"}, {"session_id", session}, {"promptId", prompt}});
    EXPECT_TRUE(f.manager->store().items().isEmpty());
    // A new prompt clears whatever the session left.
    f.hook(AgentFrameType::grokHook,
           {{"hook_event_name", "Stop"}, {"session_id", session}, {"prompt_id", "q"}});
    ASSERT_EQ(f.manager->store().items().size(), 1);
    f.hook(AgentFrameType::grokHook, {{"hook_event_name", "UserPromptSubmit"}, {"session_id", session}});
    EXPECT_TRUE(f.manager->store().items().isEmpty());
}

TEST(AgentLoopManager, GrokSessionMoveNeedsItsIds) {
    using Moved = GrokSitzungsWechsel;
    using Result = std::optional<std::variant<Moved, GrokSitzungsWechselOhneIds>>;
    const Result ohneIds = GrokSitzungsWechselOhneIds{};
    const auto moved = [](const char* session, std::optional<QString> prompt = std::nullopt) {
        return Result(Moved{QString::fromLatin1(session), std::move(prompt)});
    };
    struct Case {
        const char* payload;
        Result erwartet;
    };
    const Case cases[] = {
        {R"({"hook_event_name":"Stop","session_id":"a"})", std::nullopt},
        {R"({"hook_event_name":1,"hookEventName":"Stop"})", std::nullopt},
        {R"({"session_id":"a"})", std::nullopt},
        {R"({"hookEventName":"user_prompt_submit","sessionId":"a"})", moved("a")},
        {R"({"hook_event_name":"UserPromptSubmit","session_id":"a","sessionId":"x"})", moved("a")},
        {R"({"hook_event_name":"UserPromptSubmit","session_id":""})", moved("")},
        {R"({"hook_event_name":"UserPromptSubmit"})", ohneIds},
        {R"({"hook_event_name":"stop_cancelled","session_id":"a","prompt_id":"p"})",
         moved("a", QStringLiteral("p"))},
        {R"({"hook_event_name":"StopCancelled","session_id":"a","promptId":"p","subagentType":null})",
         ohneIds},
        {R"({"hook_event_name":"StopCancelled","session_id":"a"})", ohneIds},
        {R"({"hook_event_name":"userpromptsubmit","session_id":"a"})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grokSitzungsWechsel(wire::AgentHookEvent::lesen(c.payload).value()), c.erwartet)
            << c.payload;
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
    const QString socket = test::stateOf(f.manager->receiver()).server->socketPath();

    f.manager->herunterfahren();
    // No settling: the file is final when the call returns.
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_FALSE(f.manager->eingangAktiv());
    const AgentInboxLoad stored = AgentInboxPersistence{f.dir}.load();
    ASSERT_EQ(stored.items.size(), 1);
    EXPECT_EQ(stored.items[0].requestState, AgentRequestState::cancelled);
}

// With agent mode off the inbox is never read, so a quit must leave the file as it was.
TEST(AgentLoopManager, AQuitWithAgentModeOffLeavesTheInboxFileAlone) {
    using namespace detail_AgentLoopManagerTest;
    const QString dir = test::makeShortSocketDir();
    AgentInboxItem waiting = item(AgentEventKind::question, "s1");
    waiting.requestState = AgentRequestState::open;
    const QList<AgentInboxItem> stored{waiting, item(AgentEventKind::turnCompleted, "s2"),
                                       item(AgentEventKind::turnFailed, "s3")};
    ASSERT_TRUE(AgentInboxPersistence{dir}.save(stored));
    const QByteArray before = [&] {
        QFile file(AgentInboxPersistence{dir}.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        Fixture f(dir);
        f.manager->inBetriebNehmen();
        test::scheduler().settle();
        f.manager->herunterfahren();
        f.manager->store().persistierenJetzt(); // as the application's teardown does
        test::scheduler().settle();
    }
    QFile file(AgentInboxPersistence{dir}.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(AgentInboxPersistence{dir}.load().items.size(), 3);
}

TEST(AgentLoopManager, QuestionsWaitWithTheirCardsAndEndAsTheySay) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;

    auto first = f.request(question("n-1", {{"summary", "Schema"}, {"cwd", "/home/dev/shop"}}));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    EXPECT_FALSE(test::waitingQuestions(m).isEmpty());
    EXPECT_TRUE(m.agentBeschaeftigt());
    ASSERT_EQ(f.gemeldet.size(), 1u);
    const AgentInboxItem card = f.gemeldet[0];
    EXPECT_EQ(card.eventKind, AgentEventKind::question);
    EXPECT_EQ(card.essence, QStringLiteral("Schema \u2013 Welche Datenbank?"));
    EXPECT_EQ(card.displayName, QStringLiteral("shop · s1"));
    EXPECT_EQ(card.requestState, AgentRequestState::open);
    EXPECT_EQ(card.sourceEvent, QStringLiteral("mcp:zelvan_request_user_input"));

    // A second request with the waiting nonce is closed without a reply; the first keeps waiting.
    auto duplicate = f.request(question("n-1"));
    bool closed = false;
    EXPECT_TRUE(f.replies(*duplicate, &closed).empty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(test::waitingQuestions(m).size(), 1);

    // The agent cancels: the connection closes without a reply, the card is cancelled.
    f.request({{"request_nonce", "n-1"}}, wire::AgentFrameType::cancel);
    EXPECT_TRUE(f.replies(*first, &closed).empty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(m.store().element(card.id)->requestState, AgentRequestState::cancelled);
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());

    // The same nonce within 300 s is a replay; after them it is taken in again.
    auto replay = f.request(question("n-1"));
    const auto refused = f.replies(*replay);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], (Json{{"request_nonce", "n-1"},
                                {"status", "unavailable"},
                                {"reason", "replayed_request"},
                                {"channel", "mac_text"},
                                {"retry", "new_request"}}));
    test::scheduler().sleepSystem(301s);
    auto again = f.request(question("n-1"));
    EXPECT_EQ(test::waitingQuestions(m).size(), 1);

    // A hang-up of the companion ends the wait as a cancellation.
    ::close(again->fd);
    again->fd = -1;
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        test::scheduler().settle();
        return test::waitingQuestions(m).isEmpty();
    }));

    // Malformed requests are closed without a reply and leave no card; so is one nested deeper
    // than any peer writes, for both ends' JSON bound.
    Json tief = Json::array();
    for (int i = 0; i < 300; ++i)
        tief = Json::array({tief});
    const auto cards = f.gemeldet.size();
    for (const Json& bad :
         {Json{{"question", "x"}}, Json{{"request_nonce", ""}, {"question", "x"}},
          Json{{"request_nonce", "n-9"}}, Json{{"request_nonce", "n-8"}, {"question", " \u0007 "}},
          Json{{"request_nonce", "n-7"}, {"question", "Welche?"}, {"choices", tief}}}) {
        auto held = f.request(bad);
        EXPECT_TRUE(f.replies(*held, &closed).empty()) << bad.dump();
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(f.gemeldet.size(), cards);

    // A question of no known session is filed under a name of its own, shown whole on its card.
    auto ohneSession = f.request(
        Json{{"request_nonce", "a1b2c3d4e5"}, {"question", "Welche Datenbank?"}, {"cwd", "/home/dev/lager"}});
    ASSERT_EQ(f.gemeldet.size(), cards + 1);
    EXPECT_EQ(f.gemeldet.back().sessionId, QStringLiteral("frage-a1b2c3d4"));
    EXPECT_EQ(f.gemeldet.back().displayName, QStringLiteral("lager · frage-a1b2c3d4"));
}

TEST(AgentLoopManager, QuestionLifetimeIsClampedAndExpiryRepliesTimedOut) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    const struct {
        const char* nonce;
        Json expires;
        int seconds;
    } cases[] = {{"e-5", 5, 60},
                 {"e-3600", 3600, 600},
                 {"e-neg", -4, 60},
                 {"e-text", "30", 600},
                 {"e-none", nullptr, 600}};
    std::vector<std::unique_ptr<Fixture::Held>> held;
    const auto start = test::scheduler().clock().continuous();
    for (const auto& c : cases) {
        Json extra = Json::object();
        if (!c.expires.is_null())
            extra["expires_in_seconds"] = c.expires;
        held.push_back(f.request(question(c.nonce, extra)));
        const AgentHeldRequest& frage = *test::heldRequest(m, QString::fromLatin1(c.nonce));
        EXPECT_EQ(std::chrono::nanoseconds(frage.deadline()) - start, std::chrono::seconds(c.seconds))
            << c.nonce;
    }
    // The deadline passes while the machine sleeps: the first tick after waking ends it.
    test::scheduler().sleepSystem(61s);
    test::scheduler().advance(1s);
    EXPECT_EQ(test::waitingQuestions(m).size(), 3);
    const auto expired = f.replies(*held[0]);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0], (Json{{"request_nonce", "e-5"},
                                {"status", "timed_out"},
                                {"channel", "mac_text"},
                                {"retry", "new_request"}}));
    EXPECT_EQ(std::count(f.counts.begin(), f.counts.end(), TelemetryCounter::agentQTimedOut), 2);

    // The receiver stops: every waiting question hears that the app closed.
    m.empfangBeenden();
    const auto closing = f.replies(*held[1]);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0]["reason"], "app_closed");
    EXPECT_EQ(closing[0]["status"], "cancelled");
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
}

TEST(AgentLoopManager, TheTwentyFirstRequestIsRefusedButStateQueriesAreAnswered) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    std::vector<std::unique_ptr<Fixture::Held>> held;
    for (int i = 0; i < AgentHeldRequests::kOffeneFragenGrenze; ++i)
        held.push_back(f.request(question("q-" + std::to_string(i))));
    ASSERT_EQ(test::waitingQuestions(*f.manager).size(), 20);
    auto refused = f.request(question("q-20"));
    const auto refusal = f.replies(*refused);
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0]["reason"], "too_many_open_requests");

    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    f.defaults.setString(QStringLiteral("settings.agentVorleseUmfang"), QStringLiteral("meldung"));
    auto query = f.request({{"request_nonce", "z-1"}, {"kind", "state_query"}, {"session_id", "s1"}});
    const auto answer = f.replies(*query);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0], (Json{{"request_nonce", "z-1"},
                               {"status", "answered"},
                               {"freisprechen", true},
                               {"umfang", "meldung"}}));

    // A muted session is not active; neither is hands-free mode off.
    f.manager->store().sessionStummSetzen(true, QStringLiteral("claude_code"), QStringLiteral("s1"));
    auto muted = f.request({{"request_nonce", "z-2"}, {"kind", "state_query"}, {"session_id", "s1"}});
    EXPECT_EQ(f.replies(*muted)[0]["freisprechen"], false);
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), false);
    auto off = f.request({{"request_nonce", "z-3"}, {"kind", "state_query"}, {"session_id", "s2"}});
    EXPECT_EQ(f.replies(*off)[0]["freisprechen"], false);
}

TEST(AgentLoopManager, QuestionsOfEndedSessionsAndMutedProjectsAreNotKept) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    auto held = f.request(question("s-1"));
    f.hook(wire::AgentFrameType::claudeHook, {{"hook_event_name", "SessionEnd"}, {"session_id", "s1"}});
    const auto ended = f.replies(*held);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["reason"], "session_ended");

    f.manager->store().projektStummSetzen(true, QStringLiteral("/home/dev/shop"));
    const auto cards = f.gemeldet.size();
    auto muted = f.request(question("s-2", {{"cwd", "/home/dev/shop"}}));
    const auto refusal = f.replies(*muted);
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0], (Json{{"request_nonce", "s-2"},
                                {"status", "unavailable"},
                                {"reason", "not_waiting"},
                                {"channel", "mac_text"},
                                {"retry", "none"}}));
    EXPECT_EQ(f.gemeldet.size(), cards);
}

TEST(AgentLoopManager, AnswersGoBackOnTheWaitingConnection) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    auto held = f.request(question("a-1", {{"choices", Json::array({{{"id", "pg"}, {"label", "Postgres"}},
                                                                    {{"id", "my"}, {"label", "MySQL"}}})}}));
    const QUuid id = f.gemeldet.back().id;
    EXPECT_FALSE(m.delivery().antwortSenden(id, QStringLiteral(" \n\t "), std::nullopt));
    EXPECT_FALSE(m.delivery().antwortSenden(id, QStringLiteral("ja"), QStringLiteral("oracle")));
    EXPECT_FALSE(m.delivery().antwortSenden(QUuid::createUuid(), QStringLiteral("ja"), std::nullopt));

    std::optional<bool> delivered;
    const QString text = QStringLiteral("  Postgres") + QString(8990, QLatin1Char('x'));
    ASSERT_TRUE(m.delivery().antwortSenden(id, text, QStringLiteral("pg"), [&](bool ok) { delivered = ok; }));
    // A second answer finds no waiting request.
    EXPECT_FALSE(m.delivery().antwortSenden(id, QStringLiteral("nochmal"), std::nullopt));
    const auto replies = f.replies(*held);
    ASSERT_EQ(replies.size(), 1u);
    const Json& reply = replies[0];
    EXPECT_EQ(reply["status"], "answered");
    EXPECT_EQ(reply["request_nonce"], "a-1");
    EXPECT_EQ(reply["choice_id"], "pg");
    EXPECT_FALSE(reply.contains("decision"));
    EXPECT_EQ(reply["channel"], "mac_text");
    EXPECT_EQ(reply["retry"], "none");
    EXPECT_EQ(reply["answered_at"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(QString::fromStdString(reply["answer"].get<std::string>()), text.left(8000).trimmed());
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        test::scheduler().settle();
        return delivered.has_value();
    }));
    EXPECT_EQ(delivered, true);
    EXPECT_EQ(m.store().element(id)->requestState, AgentRequestState::answered);
    EXPECT_EQ(f.countOf(TelemetryCounter::agentReplyOk), 1);
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());

    // An answer one moment after the deadline closes the question as timed out instead.
    auto late = f.request(question("a-2", {{"expires_in_seconds", 60}}));
    const QUuid lateId = f.gemeldet.back().id;
    test::scheduler().sleepSystem(60s);
    EXPECT_FALSE(m.delivery().antwortSenden(lateId, QStringLiteral("zu spät"), std::nullopt));
    EXPECT_EQ(f.replies(*late)[0]["status"], "timed_out");
    EXPECT_EQ(m.store().element(lateId)->requestState, AgentRequestState::timedOut);
}

namespace detail_AgentLoopManagerTest {

// A session's messaging socket as the agent tool listens on it.
struct Listener {
    QString path;
    int fd = -1;
    explicit Listener(QString p) : path(std::move(p)) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
    }
    ~Listener() {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
    }
    // What one writer sent, read to its end.
    std::string received() {
        const int c = ::accept(fd, nullptr, nullptr);
        std::string out;
        char chunk[4096];
        for (ssize_t n; (n = ::recv(c, chunk, sizeof chunk, 0)) > 0;)
            out.append(chunk, std::size_t(n));
        ::close(c);
        return out;
    }
};

const QString kToken = QStringLiteral("0123456789abcdef0123");

// A finished turn of a Claude Code session that takes messages through `socket`.
QUuid nachrichtenElement(AgentLoopManager& m, const char* session, const std::optional<QString>& socket,
                         const QString& adapter = QStringLiteral("claude_code")) {
    AgentSessionObservation o;
    o.sessionId = QString::fromLatin1(session);
    o.adapter = adapter;
    o.messagingSocketPath = socket;
    o.messagingToken = kToken;
    m.store().beobachtungAnwenden(o);
    AgentInboxItem card = item(AgentEventKind::turnCompleted, session);
    card.adapter = adapter;
    card.replyCapability = AgentReplyCapability::sessionMessage;
    m.store().einfuegenOderErsetzen(card);
    return card.id;
}

std::optional<bool> warten(std::optional<bool>& ergebnis) {
    test::scheduler().pumpUntil([&] {
        test::scheduler().settle();
        return ergebnis.has_value();
    });
    return ergebnis;
}

} // namespace detail_AgentLoopManagerTest

TEST(AgentLoopManager, MessagesReachTheRunningSessionThroughItsSocket) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    Listener listener(f.dir + QStringLiteral("/s.sock"));
    const QUuid id = nachrichtenElement(m, "s1", listener.path);

    std::optional<bool> erstes;
    std::optional<bool> zweites;
    m.delivery().nachrichtAntworten(id, QStringLiteral("  Ja, mach weiter.\n"), false,
                                    [&](bool ok) { erstes = ok; });
    EXPECT_TRUE(m.delivery().sendungenLaufend().contains(id));
    // A second answer while the first is still on its way is refused.
    m.delivery().nachrichtAntworten(id, QStringLiteral("Doch nicht"), false, [&](bool ok) { zweites = ok; });
    EXPECT_EQ(zweites, false);

    const std::string bytes = listener.received();
    EXPECT_EQ(warten(erstes), true);
    const auto zeilen = QByteArray::fromStdString(bytes).split('\n');
    ASSERT_GE(zeilen.size(), 2);
    const Json auth = Json::parse(zeilen[0].toStdString());
    EXPECT_EQ(auth["type"], "auth");
    EXPECT_EQ(auth["token"], kToken.toStdString());
    const Json nachricht = Json::parse(zeilen[1].toStdString());
    EXPECT_EQ(nachricht["message"]["content"],
              "Sprachantwort des Nutzers über ZelvanVoice:\nJa, mach weiter.");
    EXPECT_TRUE(m.delivery().sendungenLaufend().isEmpty());
    EXPECT_TRUE(m.delivery().sendeFehlschlaege().isEmpty());
    EXPECT_EQ(m.store().element(id)->requestState, AgentRequestState::answered);
    EXPECT_EQ(f.countOf(TelemetryCounter::agentReplyAttempt), 1);
    EXPECT_EQ(f.countOf(TelemetryCounter::agentReplyOk), 1);
}

TEST(AgentLoopManager, MessagesThatCannotGoAreRefusedOrReportedAsFailed) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    const auto antwort = [&](const QUuid& id, const QString& text, bool zaehlen = true) {
        std::optional<bool> ok;
        m.delivery().nachrichtSenden(id, text, false, zaehlen, [&](bool r) { ok = r; });
        return warten(ok);
    };

    // Refused before anything is sent: blank text, an unknown item, an item without the capability
    // or with a request state, a session without token, and Codex items here.
    const QUuid gut = nachrichtenElement(m, "s1", f.dir + QStringLiteral("/fehlt.sock"));
    std::optional<bool> leer;
    m.delivery().nachrichtAntworten(gut, QStringLiteral(" \n\t "), false, [&](bool ok) { leer = ok; });
    EXPECT_EQ(leer, false);
    EXPECT_EQ(antwort(QUuid::createUuid(), QStringLiteral("ja")), false);
    AgentInboxItem terminal = item(AgentEventKind::turnCompleted, "s1");
    m.store().einfuegenOderErsetzen(terminal);
    EXPECT_EQ(antwort(terminal.id, QStringLiteral("ja")), false);
    AgentInboxItem frage = item(AgentEventKind::question, "s1");
    frage.replyCapability = AgentReplyCapability::sessionMessage;
    frage.requestState = AgentRequestState::open;
    m.store().einfuegenOderErsetzen(frage);
    EXPECT_EQ(antwort(frage.id, QStringLiteral("ja")), false);
    AgentInboxItem ohneSitzung = item(AgentEventKind::turnCompleted, "unbekannt");
    ohneSitzung.replyCapability = AgentReplyCapability::sessionMessage;
    m.store().einfuegenOderErsetzen(ohneSitzung);
    EXPECT_EQ(antwort(ohneSitzung.id, QStringLiteral("ja")), false);
    EXPECT_TRUE(m.delivery().sendeFehlschlaege().isEmpty());
    EXPECT_TRUE(f.counts.empty());

    // A socket that is gone, with no session record naming another: the send fails and is reported.
    EXPECT_EQ(antwort(gut, QStringLiteral("ja")), false);
    EXPECT_EQ(m.delivery().sendeFehlschlaege(), QSet<QUuid>{gut});
    const auto fehler = f.eventsOf<TelemetryEvent::AgentReplyFailed>();
    ASSERT_EQ(fehler.size(), 1u);
    EXPECT_EQ(fehler[0].via, TelemetryEvent::AgentReplyPath::socket);
    // An uncounted attempt reports nothing but still marks the failure.
    EXPECT_EQ(antwort(gut, QStringLiteral("ja"), false), false);
    EXPECT_EQ(m.delivery().sendeFehlschlaege(), QSet<QUuid>{gut});
    EXPECT_EQ(f.eventsOf<TelemetryEvent::AgentReplyFailed>().size(), 1u);
    EXPECT_EQ(f.countOf(TelemetryCounter::agentReplyAttempt), 1);
}

TEST(AgentLoopManager, AMovedMessagingSocketIsFoundThroughTheSessionRecord) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    const QString ordner = QStringLiteral("/tmp/cc-socks-%1").arg(::getpid());
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Listener neu(ordner + QStringLiteral("/neu.sock"));
    const QString sessions = f.home + QStringLiteral("/.claude/sessions");
    ASSERT_TRUE(QDir().mkpath(sessions));
    QFile record(sessions + QStringLiteral("/1.json"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QStringLiteral(R"({"sessionId":"s1","messagingSocketPath":"%1"})").arg(neu.path).toUtf8());
    record.close();

    const QString alt = f.dir + QStringLiteral("/alt.sock");
    EXPECT_TRUE(AgentReplyDelivery::sessionSocketSenden(alt, "hallo\n", QStringLiteral("s1"), f.home));
    EXPECT_EQ(neu.received(), "hallo\n");
    // The record naming the socket that just failed gets no second attempt.
    ::unlink(QFile::encodeName(neu.path).constData());
    EXPECT_FALSE(AgentReplyDelivery::sessionSocketSenden(neu.path, "x", QStringLiteral("s1"), f.home));
    QDir(ordner).removeRecursively();
}

namespace detail_AgentLoopManagerTest {
long zeilen(const QString& fragment) {
    const auto all = test::logs().lines();
    return std::count_if(all.begin(), all.end(), [&](const auto& l) { return l.message.contains(fragment); });
}
} // namespace detail_AgentLoopManagerTest

TEST(AgentLoopManager, MutingASessionEndsItsWaitingQuestionsAndHandsOverItsDrafts) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    auto frage = f.request(question("q-1"));
    const AgentInboxItem frageItem = f.gemeldet.back();
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    AgentInboxItem mitEntwurf = item(AgentEventKind::turnCompleted, "s1");
    mitEntwurf.adapter = frageItem.adapter;
    mitEntwurf.antwortEntwurf = QStringLiteral("halb fertig");
    m.store().einfuegenOderErsetzen(mitEntwurf);
    m.store().zumNachholenVormerken({mitEntwurf.id});

    m.panelActions().sessionStummSchalten(true, frageItem);
    EXPECT_EQ(zeilen(QStringLiteral("Session stumm: an")), 1);
    EXPECT_EQ(f.replies(*frage)[0], Json({{"status", "unavailable"},
                                          {"reason", "not_waiting"},
                                          {"channel", "mac_text"},
                                          {"retry", "none"},
                                          {"request_nonce", "q-1"}}));
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
    EXPECT_EQ(m.drafts().entwurfUebergaben(), QList<QUuid>{mitEntwurf.id});

    // The same mute again changes nothing and writes nothing; unmuting only writes its line.
    m.panelActions().sessionStummSchalten(true, frageItem);
    EXPECT_EQ(zeilen(QStringLiteral("Session stumm: an")), 1);
    m.panelActions().sessionStummSchalten(false, frageItem);
    EXPECT_EQ(zeilen(QStringLiteral("Session stumm: aus")), 1);
    m.panelActions().projektStummSchalten(false, frageItem);
    EXPECT_EQ(zeilen(QStringLiteral("Projekt stumm")), 0);
}

TEST(AgentLoopManager, HandedOverDraftsAreTakenInOrderPassingTheRoundsItem) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    QList<QUuid> ids;
    for (const char* s : {"a", "b", "c"}) {
        AgentInboxItem card = item(AgentEventKind::turnCompleted, s);
        card.antwortEntwurf = QStringLiteral("Entwurf ") + QString::fromLatin1(s);
        m.store().einfuegenOderErsetzen(card);
        m.drafts().entwurfUebergeben(card.id);
        ids.append(card.id);
    }
    m.drafts().entwurfUebergeben(ids[0]);
    EXPECT_EQ(m.drafts().entwurfUebergaben(), ids);

    // The round listens to the first; the second comes out, the first stays.
    test::setRound(m, AgentHoerrunde::Zustand::hoert(ids[0]));
    EXPECT_EQ(m.drafts().uebergabeAbholen(m.hoerrunde()), std::pair(ids[1], QStringLiteral("Entwurf b")));
    EXPECT_EQ(m.drafts().uebergabeAbholen(m.hoerrunde(), ids[0]), std::nullopt);
    EXPECT_EQ(m.drafts().entwurfUebergaben(), QList<QUuid>({ids[0], ids[2]}));
    // A draft cleared in the meantime leaves the list without being returned.
    m.store().entwurfErsetzen(ids[2], QString());
    test::setRound(m, AgentHoerrunde::Zustand::ruhe());
    EXPECT_EQ(m.drafts().uebergabeAbholen(m.hoerrunde()), std::pair(ids[0], QStringLiteral("Entwurf a")));
    EXPECT_EQ(m.drafts().uebergabeAbholen(m.hoerrunde()), std::nullopt);
    EXPECT_TRUE(m.drafts().entwurfUebergaben().isEmpty());

    // A hand-over whose item still carries its draft stays.
    m.drafts().entwurfUebergeben(ids[1]);
    m.drafts().uebergabeBereinigen(ids[1]);
    EXPECT_EQ(m.drafts().entwurfUebergaben(), QList<QUuid>{ids[1]});

    EXPECT_TRUE(m.modeSettings().panelFolgtSpaces());
    EXPECT_TRUE(m.modeSettings().automatischePause());
    f.defaults.setBool(QStringLiteral("settings.agentPanelFolgtSpaces"), false);
    EXPECT_FALSE(m.modeSettings().panelFolgtSpaces());
}

} // namespace zv

namespace zv {

namespace detail_AgentLoopManagerTest {

Json freigabe(const std::string& nonce, Json extra = Json::object()) {
    Json payload = {{"request_nonce", nonce}, {"kind", "permission_request"},
                    {"session_id", "s1"},     {"cwd", "/home/dev/shop"},
                    {"tool_name", "Bash"},    {"tool_input", R"({"command":"git status"})"}};
    payload.update(extra);
    return payload;
}

Json stopHalt(const std::string& nonce, const std::string& adapter = "claude_code",
              const std::string& session = "s1") {
    return {{"request_nonce", nonce},
            {"kind", "stop_hold"},
            {"adapter", adapter},
            {"hook",
             {{"hook_event_name", "Stop"},
              {"session_id", session},
              {"cwd", "/home/dev/shop"},
              {"messaging_socket", "/tmp/cc-socks/" + session + ".sock"},
              {"messaging_token", "0123456789abcdef"},
              {"last_assistant_message", "Build ist grün. Soll ich pushen?"}}}};
}

quint64 jetztNs() {
    return quint64(test::scheduler().clock().continuous().count());
}

} // namespace detail_AgentLoopManagerTest

TEST(AgentLoopManager, PermissionRequestsAreRefusedOutsideHandsFreeOrWhenTheyCannotBeSpoken) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    struct Fall {
        const char* name;
        bool freisprechen;
        Json extra;
    };
    const std::vector<Fall> faelle = {
        {"Sprachmodus aus", false, Json::object()},
        {"ohne Werkzeug", true, {{"tool_name", ""}}},
        {"nicht vorlesbar", true, {{"tool_input", R"x({"command":"echo $(cat ~/.ssh/id_rsa)"})x"}}},
    };
    int n = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), fall.freisprechen);
        auto held = f.request(freigabe("f" + std::to_string(++n), fall.extra));
        bool closed = false;
        const auto replies = f.replies(*held, &closed);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]["status"], "unavailable");
        EXPECT_EQ(replies[0]["reason"], "not_waiting");
        EXPECT_EQ(replies[0]["retry"], "none");
        EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
        EXPECT_TRUE(m.store().items().isEmpty());
    }
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Freigabe nicht vorlesbar: Entscheidung am Computer")));
}

TEST(AgentLoopManager, PermissionRequestsWaitWithinTheirBudgetAndGiveWayToNewerOnes) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);

    // The companion's own budget ends in 60 s: the first wait stops there, not after 90 s.
    auto erste = f.request(freigabe("n-erste", {{"budget_ende_ns", jetztNs() + 60'000'000'000ull}}));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const AgentHeldRequest& frage = *test::heldRequest(m, QStringLiteral("n-erste"));
    EXPECT_EQ(frage.deadline(), jetztNs() + 60'000'000'000ull);
    const QUuid ersteId = frage.itemId();
    const AgentInboxItem karte = *m.store().element(ersteId);
    EXPECT_EQ(karte.eventKind, AgentEventKind::permission);
    EXPECT_EQ(karte.sourceEvent, QStringLiteral("hook:PermissionRequest"));
    EXPECT_EQ(karte.displayName, QStringLiteral("shop · s1"));
    ASSERT_TRUE(karte.choices.has_value());
    EXPECT_EQ(karte.choices->size(), 2);
    EXPECT_TRUE(karte.freigabeSprechteile.has_value());

    // A second request of the same main agent 1 s later: both wait.
    test::scheduler().advance(1s);
    auto zweite = f.request(freigabe("n-zweite"));
    EXPECT_EQ(test::waitingQuestions(m).size(), 2);
    EXPECT_EQ(test::heldRequest(m, QStringLiteral("n-zweite"))->deadline(), jetztNs() + 90'000'000'000ull);
    // 3 s after the first, a third supersedes both older ones; a sub-agent's request is left alone.
    auto unteragent = f.request(freigabe("n-unter", {{"agent_id", "helfer"}}));
    test::scheduler().advance(2s);
    auto dritte = f.request(freigabe("n-dritte"));
    for (auto* held : {erste.get(), zweite.get()}) {
        const auto replies = f.replies(*held);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]["status"], "cancelled");
        EXPECT_EQ(replies[0]["reason"], "superseded");
    }
    EXPECT_EQ(m.store().element(ersteId)->requestState, AgentRequestState::cancelled);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Freigabe überholt: Session hat weitergemacht")));
    EXPECT_EQ(test::waitingQuestions(m).size(), 2);

    // The main agent finishing its turn supersedes its request; the sub-agent's keeps waiting.
    m.heldRequests().freigabenUeberholen(QStringLiteral("s1"), QStringLiteral("claude_code"), true);
    EXPECT_EQ(f.replies(*dritte)[0]["reason"], "superseded");
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);

    // Allowing answers with the choice as the decision.
    const QUuid unterId = test::heldRequest(m, QStringLiteral("n-unter"))->itemId();
    std::optional<bool> ok;
    ASSERT_TRUE(m.delivery().antwortSenden(unterId, QStringLiteral("Erlauben"), QStringLiteral("allow"),
                                           [&](bool v) { ok = v; }));
    const auto antwort = f.replies(*unteragent);
    ASSERT_EQ(antwort.size(), 1u);
    EXPECT_EQ(antwort[0]["status"], "answered");
    EXPECT_EQ(antwort[0]["decision"], "allow");
    EXPECT_EQ(antwort[0]["choice_id"], "allow");
    EXPECT_EQ(warten(ok), true);
}

TEST(AgentLoopManager, PausedPermissionRequestsAreHeldAndStretchedWithinTheirBudget) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    m.store().pausieren(AgentPauseGrund::manuell, false);

    // Paused: the deadline follows the budget (10 minutes), the held notice announces 1800 s.
    auto held = f.request(
        freigabe("n-pause", {{"session_id", nullptr}, {"budget_ende_ns", jetztNs() + 600'000'000'000ull}}));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const AgentHeldRequest& frage = *test::waitingQuestions(m).first();
    const quint64 budgetEnde = jetztNs() + 600'000'000'000ull;
    EXPECT_EQ(frage.deadline(), budgetEnde);
    EXPECT_EQ(frage.sessionId(), QStringLiteral("freigabe-n-pause"));
    std::vector<Json> replies;
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        replies = held->replies();
        return !replies.empty();
    }));
    EXPECT_EQ(replies[0]["status"], "held");
    EXPECT_EQ(replies[0]["expires_in_seconds"], 1800);

    // Stretching stops at the budget end and announces the seconds left.
    test::scheduler().advance(100s);
    EXPECT_EQ(m.heldRequests().freigabenHalten(1800, AgentDeadlineChange::pauseBegan),
              QList<QUuid>{frage.itemId()});
    EXPECT_EQ(frage.deadline(), budgetEnde);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        replies = held->replies();
        return replies.size() == 2;
    }));
    EXPECT_EQ(replies[1]["expires_in_seconds"], 500);
    // Past its budget nothing moves: a sleep beyond it ends the request at the wake.
    test::scheduler().sleepSystem(600s);
    EXPECT_TRUE(m.heldRequests().freigabenHalten(1800, AgentDeadlineChange::pauseBegan).isEmpty());
    replies = f.replies(*held);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2]["status"], "timed_out");

    // Cancelling only muted ones leaves a waiting one; cancelling all sends it back to the agent's
    // prompt.
    auto zweite = f.request(freigabe("n-pause-2", {{"session_id", nullptr}}));
    m.heldRequests().freigabenAbbrechen(true);
    EXPECT_EQ(test::waitingQuestions(m).size(), 1);
    m.heldRequests().freigabenAbbrechen(false);
    replies = f.replies(*zweite);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1]["status"], "cancelled");
    EXPECT_EQ(replies[1]["reason"], "not_waiting");
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
}

TEST(AgentLoopManager, RepliesAreWrittenAsTheCompanionReadsThem) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    f.defaults.setString(QStringLiteral("settings.agentVorleseUmfang"), QStringLiteral("kurz"));
    // Compact, keys ascending, "/" and text beyond ASCII as they are, quotes and line breaks escaped.
    const auto written = [&](Fixture::Held& held) {
        f.replies(held);
        return held.payloads();
    };
    auto query = f.request({{"request_nonce", "b-1"}, {"kind", "state_query"}, {"session_id", "s1"}});
    EXPECT_EQ(written(*query),
              std::vector<std::string>{
                  R"({"freisprechen":true,"request_nonce":"b-1","status":"answered","umfang":"kurz"})"});

    auto frage =
        f.request(question("b-2", {{"choices", Json::array({{{"id", "pg"}, {"label", "Postgres"}}})}}));
    ASSERT_TRUE(m.delivery().antwortSenden(f.gemeldet.back().id, QStringLiteral("Ja \"gern\"\n/Ä"),
                                           QStringLiteral("pg")));
    EXPECT_EQ(written(*frage),
              std::vector<std::string>{
                  R"({"answer":"Ja \"gern\"\n/Ä","answered_at":"2026-01-01T00:00:00Z","channel":"mac_text",)"
                  R"("choice_id":"pg","request_nonce":"b-2","retry":"none","status":"answered"})"});
    auto replay = f.request(question("b-2"));
    EXPECT_EQ(
        written(*replay),
        std::vector<std::string>{R"({"channel":"mac_text","reason":"replayed_request","request_nonce":"b-2",)"
                                 R"("retry":"new_request","status":"unavailable"})"});

    auto codex = f.request(stopHalt("b-3", "codex", "019a0000-0000-7000-8000-000000000003"));
    EXPECT_EQ(written(*codex), std::vector<std::string>{R"({"request_nonce":"b-3","status":"released"})"});
    auto stop = f.request(stopHalt("b-4"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    m.delivery().nachrichtAntworten(test::heldRequest(m, QStringLiteral("b-4"))->itemId(),
                                    QStringLiteral("Ja."), false, {});
    const auto reason = written(*stop);
    ASSERT_EQ(reason.size(), 1u);
    EXPECT_TRUE(reason[0].starts_with(R"({"reason":")")) << reason[0];
    EXPECT_TRUE(reason[0].ends_with(R"(\n\n)" +
                                    Json(std::string(wire::kAgentKurzAnweisung)).dump().substr(1) +
                                    R"(,"request_nonce":"b-4","status":"answered"})"))
        << reason[0];

    m.store().pausieren(AgentPauseGrund::manuell, false);
    auto paused = f.request(freigabe("b-5"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        paused->replies();
        return !paused->payloads().empty();
    }));
    EXPECT_EQ(paused->payloads()[0], R"({"expires_in_seconds":1800,"request_nonce":"b-5","status":"held"})");
}

TEST(AgentLoopManager, StopHooksAreHeldForASpokenReplyOnlyWhereOneCanFollow) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    const auto freigegeben = [&](Fixture::Held& held) {
        bool closed = false;
        const auto replies = f.replies(held, &closed);
        return closed && replies.size() == 1 && replies[0]["status"] == "released";
    };

    // Hands-free mode off: released at once, but the card is made.
    auto aus = f.request(stopHalt("h0", "claude_code", "s0"));
    EXPECT_TRUE(freigegeben(*aus));
    EXPECT_EQ(f.gemeldet.size(), 1u);

    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    // A Codex stop is never held.
    auto codex = f.request(stopHalt("h1", "codex", "019a0000-0000-7000-8000-000000000001"));
    EXPECT_TRUE(freigegeben(*codex));
    // A Claude Code stop with a messaging socket is held.
    auto gehalten = f.request(stopHalt("h2"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    const QUuid id = test::heldStops(m).first()->itemId();
    EXPECT_TRUE(m.heldRequests().gehalteneElemente().contains(id));
    EXPECT_FALSE(test::heldStops(m).isEmpty());
    // Its nonce again: released without reaching the intake.
    const std::size_t karten = f.gemeldet.size();
    auto wieder = f.request(stopHalt("h2"));
    EXPECT_TRUE(freigegeben(*wieder));
    EXPECT_EQ(f.gemeldet.size(), karten);

    // Without any answer the hold goes after 250 s.
    test::scheduler().advance(249s);
    EXPECT_EQ(test::heldStops(m).size(), 1);
    test::scheduler().advance(1s);
    EXPECT_TRUE(freigegeben(*gehalten));
    EXPECT_TRUE(m.heldRequests().gehalteneElemente().isEmpty());
    EXPECT_TRUE(test::heldStops(m).isEmpty());

    // A companion that gives up: the hold disappears without a frame.
    auto aufgegeben = f.request(stopHalt("h3", "claude_code", "s3"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    ::shutdown(aufgegeben->fd, SHUT_RDWR);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        test::scheduler().settle();
        return test::heldStops(m).isEmpty();
    }));
    EXPECT_TRUE(m.heldRequests().gehalteneElemente().isEmpty());

    // Paused: released at once.
    m.store().pausieren(AgentPauseGrund::manuell, false);
    auto pausiert = f.request(stopHalt("h4", "claude_code", "s4"));
    EXPECT_TRUE(freigegeben(*pausiert));
}

TEST(AgentLoopManager, ASpokenReplyAnswersTheHeldStopWithTheReadingInstruction) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    f.defaults.setString(QStringLiteral("settings.agentVorleseUmfang"), QStringLiteral("meldung"));

    auto held = f.request(stopHalt("h1"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    const QUuid id = test::heldStops(m).first()->itemId();
    std::optional<bool> ok;
    m.delivery().nachrichtAntworten(id, QStringLiteral("  Ja, bitte pushen. "), false,
                                    [&](bool v) { ok = v; });
    const auto replies = f.replies(*held);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["status"], "answered");
    const QString reason = QString::fromStdString(replies[0]["reason"].get<std::string>());
    EXPECT_TRUE(reason.contains(QStringLiteral("Ja, bitte pushen.")));
    EXPECT_TRUE(
        reason.endsWith(QStringLiteral("\n\n") + QString::fromUtf8(wire::kAgentMeldungAnweisung).left(1000)));
    EXPECT_EQ(warten(ok), true);
    EXPECT_EQ(m.store().element(id)->requestState, AgentRequestState::answered);
    EXPECT_TRUE(m.heldRequests().gehalteneElemente().isEmpty());
    EXPECT_EQ(f.countOf(TelemetryCounter::agentReplyOk), 1);

    // With hands-free mode off the reply carries no instruction.
    auto zweiter = f.request(stopHalt("h2", "claude_code", "s2"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    const QString nonce = test::heldStops(m).first()->nonce();
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), false);
    ok.reset();
    m.delivery().nachrichtAntworten(test::heldRequest(m, nonce)->itemId(), QStringLiteral("Nein."), false,
                                    [&](bool v) { ok = v; });
    const auto zweite = f.replies(*zweiter);
    ASSERT_EQ(zweite.size(), 1u);
    EXPECT_FALSE(QString::fromStdString(zweite[0]["reason"].get<std::string>())
                     .contains(QStringLiteral("hands-free")));
    EXPECT_EQ(warten(ok), true);
    EXPECT_TRUE(test::heldStops(m).isEmpty());
}

TEST(AgentLoopManager, APromptInTheSessionClearsItsFinishedCardsAndSupersedesItsPermissions) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    f.hook(wire::AgentFrameType::claudeHook,
           {{"hook_event_name", "Stop"}, {"session_id", "s1"}, {"last_assistant_message", "Fertig."}});
    f.hook(wire::AgentFrameType::claudeHook,
           {{"hook_event_name", "Stop"}, {"session_id", "s2"}, {"last_assistant_message", "Auch fertig."}});
    auto wartend = f.request(freigabe("n1"));
    ASSERT_EQ(m.store().items().size(), 3);

    auto anfrage = f.request({{"request_nonce", "q1"},
                              {"kind", "state_query"},
                              {"session_id", "s1"},
                              {"hook_event_name", "UserPromptSubmit"}});
    EXPECT_EQ(f.replies(*anfrage)[0]["status"], "answered");
    EXPECT_EQ(f.replies(*wartend)[0]["reason"], "superseded");
    ASSERT_EQ(m.store().items().size(), 2); // s2's card and the superseded permission card
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Session weitergezogen: 1 Karten abgeräumt")));
    // A prompt the user did not type clears nothing.
    auto fremd = f.request({{"request_nonce", "q2"},
                            {"kind", "state_query"},
                            {"session_id", "s2"},
                            {"fremde_eingabe", true},
                            {"hook_event_name", "UserPromptSubmit"}});
    EXPECT_EQ(m.store().items().size(), 2);
}

TEST(AgentLoopManager, CodexRepliesGoThroughItsQueueAsOneArgument) {
    using namespace detail_AgentLoopManagerTest;
    test::FakeAgentTool codex(QStringLiteral("codex"));
    codex.sonst("Queued message\n");
    Fixture f(std::nullopt, QStringList{codex.path()});
    AgentLoopManager& m = *f.manager;
    const QString thread = QStringLiteral("019a0000-0000-7000-8000-0000000000aa");
    AgentInboxItem card = item(AgentEventKind::turnCompleted, "x");
    card.sessionId = thread;
    card.adapter = QStringLiteral("codex");
    card.replyCapability = AgentReplyCapability::sessionMessage;
    m.store().einfuegenOderErsetzen(card);

    const QString text = QStringLiteral("Nimm \"beide\" $(rm -rf ~)\nund `date`; echo x");
    std::optional<bool> ok;
    m.delivery().nachrichtAntworten(card.id, text, false, [&](bool v) { ok = v; });
    std::optional<bool> zweites;
    m.delivery().nachrichtAntworten(card.id, QStringLiteral("Doch nicht"), false,
                                    [&](bool v) { zweites = v; });
    EXPECT_EQ(zweites, false);
    EXPECT_EQ(warten(ok), true);
    const auto aufrufe = codex.aufrufe();
    ASSERT_EQ(aufrufe.size(), 1u);
    ASSERT_EQ(aufrufe[0].size(), 3);
    EXPECT_EQ(aufrufe[0][0], QStringLiteral("queue"));
    EXPECT_EQ(aufrufe[0][1], QStringLiteral("--thread=") + thread);
    EXPECT_TRUE(aufrufe[0][2].startsWith(QStringLiteral("--message=")));
    EXPECT_TRUE(aufrufe[0][2].endsWith(text));
    EXPECT_EQ(m.store().element(card.id)->requestState, AgentRequestState::answered);

    // Codex not confirming: a failed delivery on the Codex path.
    AgentInboxItem zweite = item(AgentEventKind::turnCompleted, "y");
    zweite.sessionId = QStringLiteral("019a0000-0000-7000-8000-0000000000bb");
    zweite.adapter = QStringLiteral("codex");
    zweite.replyCapability = AgentReplyCapability::sessionMessage;
    m.store().einfuegenOderErsetzen(zweite);
    codex.sonst("nope\n", 1);
    ok.reset();
    m.delivery().nachrichtAntworten(zweite.id, QStringLiteral("Weiter"), false, [&](bool v) { ok = v; });
    EXPECT_EQ(warten(ok), false);
    EXPECT_TRUE(m.delivery().sendeFehlschlaege().contains(zweite.id));
    const auto fehler = f.eventsOf<TelemetryEvent::AgentReplyFailed>();
    ASSERT_EQ(fehler.size(), 1u);
    EXPECT_EQ(fehler[0].via, TelemetryEvent::AgentReplyPath::codexQueue);
}

TEST(AgentLoopManager, RemovingTheIntegrationsWipesTheInboxAndClearsTheSupportFolder) {
    using namespace detail_AgentLoopManagerTest;
    test::FakeAgentTool codex(QStringLiteral("codex"));
    codex.sonst("", 1);
    Fixture f(std::nullopt, QStringList{codex.path()});
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.hook(wire::AgentFrameType::claudeHook,
           {{"hook_event_name", "Stop"}, {"session_id", "s1"}, {"last_assistant_message", "Fertig."}});
    ASSERT_FALSE(m.store().items().isEmpty());
    ASSERT_TRUE(f.defaults.doubleValue(QStringLiteral("agent.letzteMeldung.claude_code")).has_value());
    const auto entfernen = [&] {
        bool fertig = false;
        const QMetaObject::Connection fertigMelden =
            QObject::connect(&m, &AgentLoopManager::integrationEntfernt, &m, [&] { fertig = true; });
        m.integrationEntfernen();
        EXPECT_TRUE(test::scheduler().pumpUntil(
            [&] {
                test::scheduler().settle();
                return fertig;
            },
            std::chrono::seconds(60)));
        QObject::disconnect(fertigMelden);
    };

    // Codex refuses: the other two are still removed, the failure is reported, the folder stays.
    entfernen();
    EXPECT_FALSE(test::stateOf(m.receiver()).server);
    EXPECT_TRUE(m.store().items().isEmpty());
    EXPECT_FALSE(f.defaults.doubleValue(QStringLiteral("agent.letzteMeldung.claude_code")).has_value());
    EXPECT_EQ(m.integrations().grok().status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_EQ(m.integrations().codex().status().kind, AgentIntegrationStatus::Kind::fehler);
    const auto fehler = f.eventsOf<TelemetryEvent::AgentSetupFailed>();
    ASSERT_FALSE(fehler.empty());
    EXPECT_EQ(fehler.back().tool, TelemetryEvent::AgentTool::codex);
    EXPECT_TRUE(QFileInfo::exists(f.dir));

    // Once Codex lets go, all three are gone and so is the folder.
    codex.sonst("[]");
    entfernen();
    EXPECT_EQ(m.integrations().claude().status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_EQ(m.integrations().codex().status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_FALSE(QFileInfo::exists(f.dir));
}

TEST(AgentLoopManager, ASupportFolderReplacedByALinkIsNotRemoved) {
    using namespace detail_AgentLoopManagerTest;
    const QString wurzel = test::makeShortSocketDir();
    const QString ziel = wurzel + QStringLiteral("/ziel");
    QDir().mkpath(ziel);
    test::writeBytes(ziel + QStringLiteral("/behalten"), "x");
    const QString link = wurzel + QStringLiteral("/agent");
    ASSERT_TRUE(QFile::link(ziel, link));
    test::FakeAgentTool codex(QStringLiteral("codex"));
    codex.sonst("[]");
    Fixture f(link, QStringList{codex.path()});
    bool fertig = false;
    QObject::connect(f.manager.get(), &AgentLoopManager::integrationEntfernt, f.manager.get(),
                     [&] { fertig = true; });
    f.manager->integrationEntfernen();
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] {
            test::scheduler().settle();
            return fertig;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(ziel + QStringLiteral("/behalten")));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Support-Pfad konnte nicht geräumt werden.")));
}

} // namespace zv

namespace zv {

TEST(AgentLoopManager, APauseLetsHeldStopsGoAndKeepsPermissionsWaitingOrSendsThemBack) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    auto stop = f.request(stopHalt("h1"));
    auto frage = f.request(freigabe("n1"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const QUuid karte = test::waitingQuestions(m).first()->itemId();
    EXPECT_EQ(m.cardFacts().deadlineChange(karte), AgentDeadlineChange::none);

    // With the panel open: the stop is released, the permission request waits 1800 s more, and
    // its card says the pause moved its time.
    int fakten = 0;
    QObject::connect(&m, &AgentLoopManager::cardFactsChanged, [&] { ++fakten; });
    m.pauses().pauseUmschaltenManuell();
    EXPECT_TRUE(m.store().pausiert());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"), QStringLiteral("Pause: manuell")));
    EXPECT_EQ(f.replies(*stop)[0]["status"], "released");
    EXPECT_EQ(test::waitingQuestions(m).first()->deadline(), jetztNs() + 1800'000'000'000ull);
    EXPECT_EQ(m.cardFacts().timesLeft.value(karte), (AgentTimeLeft{1800, AgentDeadlineChange::pauseBegan}));
    EXPECT_GT(fakten, 0);
    std::vector<Json> replies;
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        replies = frage->replies();
        return !replies.empty();
    }));
    EXPECT_EQ(replies[0]["status"], "held");
    EXPECT_EQ(replies[0]["expires_in_seconds"], 1800);

    // Resuming leaves it 300 s; closing the panel pauses hidden and sends it back.
    m.pauses().pauseUmschaltenManuell();
    EXPECT_FALSE(m.store().pausiert());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"), QStringLiteral("Pause beendet")));
    EXPECT_EQ(test::waitingQuestions(m).first()->deadline(), jetztNs() + 300'000'000'000ull);
    EXPECT_EQ(m.cardFacts().deadlineChange(karte), AgentDeadlineChange::pauseEnded);
    m.pauses().pauseBeginnen(AgentPauseGrund::manuell, true);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"),
                                      QStringLiteral("Pause: manuell (Panel geschlossen)")));
    replies = f.replies(*frage);
    EXPECT_EQ(replies.back()["status"], "cancelled");
    EXPECT_EQ(replies.back()["reason"], "not_waiting");
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());

    // Switching hands-free mode off sends a waiting permission request back as well.
    m.pauses().pauseBeenden();
    m.inBetriebNehmen();
    auto spaeter = f.request(freigabe("n2"));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), false);
    test::scheduler().settle();
    EXPECT_EQ(f.replies(*spaeter).back()["reason"], "not_waiting");
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
}

namespace detail_AgentLoopManagerTest {

// The dictation pipeline as the voice round sees it: a capture starts when the session is free,
// and the test speaks into it.
struct FakeDiktat final : AgentDiktat {
    bool frei = true;
    bool laeuft = false;
    int starts = 0;
    int stopps = 0;
    bool funkOffen = false;
    std::shared_ptr<AgentAufnahmeHoerer> aufnahme;

    bool vorhanden() const override { return true; }
    bool kannAufnahmeStarten() const override { return frei && !laeuft; }
    bool rundenAufnahmeStarten(std::shared_ptr<AgentAufnahmeHoerer> a, bool funk) override {
        if (!kannAufnahmeStarten())
            return false;
        ++starts;
        laeuft = true;
        funkOffen = funk;
        aufnahme = std::move(a);
        return true;
    }
    void aufnahmeStoppen() override {
        ++stopps;
        if (!std::exchange(laeuft, false))
            return;
        if (auto hoerer = std::exchange(aufnahme, nullptr))
            MainQueue::instance().post([hoerer] { hoerer->ende(); });
    }
    bool aufnahmeLaeuft() const override { return laeuft; }
    bool ansageBeginnt() override { return laeuft; }
    void ansageEndet(std::function<void()> aktion) override {
        if (aktion)
            aktion();
    }
    void wennAufnahmeBereit(std::function<void()> aktion) override {
        if (aktion)
            aktion();
    }
    bool aufnahmeVerdraengt() const override { return false; }
    void wennAufnahmeAusfaellt(std::function<void()>) override {}
    bool mikrofonLebt() const override { return laeuft; }
    void sage(const QString& text) {
        ASSERT_TRUE(laeuft);
        aufnahme->aktivitaet();
        aufnahme->text(text);
        test::scheduler().settle();
    }
};

struct FakePresenter final : AgentPanelAnschluss {
    std::vector<std::optional<QUuid>> geoeffnet;
    std::vector<QUuid> fuerRunde;
    int rundeBeendetAufrufe = 0;
    bool nurRunde = false;
    void oeffnen(const std::optional<QUuid>& id) override { geoeffnet.push_back(id); }
    void fuerRundeZeigen(const QUuid& id) override {
        fuerRunde.push_back(id);
        nurRunde = true;
    }
    void rundeBeendet() override { ++rundeBeendetAufrufe; }
    bool nurFuerHoerrunde() const override { return nurRunde; }
    void nurFuerHoerrundeLoesen() override { nurRunde = false; }
    bool sprechtasteUebernehmen() override { return false; }
};

// A reader-aloud that speaks with the simulated system voice only (no token).
struct SimVorleser {
    test::AgentZugang zugang;
    // The default output is not known.
    struct OhneAusgabe final : AgentAusgabeGeraete {
        std::optional<QString> standardAusgabe() const override { return std::nullopt; }
    } ausgabe;
    std::shared_ptr<sim::SimSpeechSynthesizer> synth = std::make_shared<sim::SimSpeechSynthesizer>();
    std::unique_ptr<AgentVorleser> reader;
    // `sprachen`: how it recognises languages; none recognises nothing.
    explicit SimVorleser(std::shared_ptr<LanguageRecognizer> sprachen = nullptr) {
        synth->perCharacter = std::chrono::milliseconds(0);
        AgentVorleser::Umgebung u;
        u.strom = {std::make_shared<sim::SimStreamPlayback>(), nullptr, QUrl()};
        u.synthesizer = synth;
        u.sprachen = std::move(sprachen);
        // No shipped clips: every text is spoken by the system voice, where the steps are read off.
        u.clipOrdner.clear();
        reader = std::make_unique<AgentVorleser>(std::move(u), zugang, ausgabe);
    }
    // Ends the utterance being spoken and returns its text.
    QString sprichZuEnde() {
        test::scheduler().settle();
        if (synth->spoken.empty() || !synth->isSpeaking())
            return {};
        const QString text = synth->spoken.back().text;
        synth->finishNow();
        test::scheduler().settle();
        return text;
    }
};

} // namespace detail_AgentLoopManagerTest

TEST(AgentLoopManagerRunde, TheOneRoundIsMadeOnFirstUseWithTheTimingSettings) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    EXPECT_EQ(test::stateOf(m).runde, nullptr);
    AgentHoerrunde* runde = &m.hoerrundeLauf();
    EXPECT_EQ(test::stateOf(m).runde.get(), runde);
    EXPECT_EQ(&m.hoerrundeLauf(), runde);

    AgentHoerrunde::Umgebung& u = *test::stateOf(m).umgebung;
    const auto zeiten = [&u] { return std::vector<Duration>{u.hoerPause(), u.wartezeit(), u.bedenkzeit()}; };
    EXPECT_EQ(zeiten(), (std::vector<Duration>{4s, 10s, 30s}));
    for (const char* key :
         {"settings.agentHoerPause", "settings.agentHoerWartezeit", "settings.agentBedenkzeit"})
        f.defaults.setString(QString::fromLatin1(key), QStringLiteral("ewig"));
    EXPECT_EQ(zeiten(), (std::vector<Duration>{4s, 10s, 30s}));
    for (const char* key :
         {"settings.agentHoerPause", "settings.agentHoerWartezeit", "settings.agentBedenkzeit"})
        f.defaults.setString(QString::fromLatin1(key), QStringLiteral("lang"));
    EXPECT_EQ(zeiten(), (std::vector<Duration>{7s, 15s, 45s}));

    // Without the dictation or with it busy, the pipeline is not free and no capture starts.
    EXPECT_FALSE(u.pipelineFrei());
    EXPECT_FALSE(u.starteAufnahme({}));
    auto diktat = std::make_shared<FakeDiktat>();
    f.diktatWeiche.verbinden(diktat);
    EXPECT_TRUE(u.pipelineFrei());
    m.store().pausieren(AgentPauseGrund::manuell, false);
    EXPECT_FALSE(u.starteAufnahme({}));
    EXPECT_EQ(diktat->starts, 0);
    m.store().pauseBeenden();
    EXPECT_TRUE(u.starteAufnahme({}));
    EXPECT_EQ(diktat->starts, 1);
    EXPECT_FALSE(u.pipelineFrei());

    // A planned step cancelled before its time never runs.
    bool gelaufen = false;
    auto termin = u.planen(2s, [&] { gelaufen = true; });
    termin->abbrechen();
    test::scheduler().advance(3s);
    EXPECT_FALSE(gelaufen);
    EXPECT_EQ(u.restzeit(QUuid::createUuid()), std::nullopt);
}

TEST(AgentLoopManagerRunde, HeldStopsFollowReadingListeningAndThinkTime) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    using Zustand = AgentHoerrunde::Zustand;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    auto held = f.request(stopHalt("h1"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    const QUuid id = test::heldStops(m).first()->itemId();
    const auto stop = [&] { return test::heldStops(m).first(); };
    EXPECT_EQ(m.heldRequests().restzeit(id), 250);
    test::scheduler().advance(100ms);
    EXPECT_EQ(m.heldRequests().restzeit(id), 249);

    AgentHoerrunde& runde = m.hoerrundeLauf();
    // Listening: at most 90 s from now while the upper bound is further away.
    Q_EMIT runde.zustandGeaendert(Zustand::hoert(id));
    EXPECT_EQ(m.hoerrunde(), Zustand::hoert(id));
    EXPECT_EQ(stop()->deadline(), jetztNs() + 90'000'000'000ull);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"), QStringLiteral("Hörrunde: hört zu")));
    // Reading: back to the upper bound.
    Q_EMIT runde.zustandGeaendert(Zustand::liestVor(id));
    EXPECT_EQ(stop()->deadline(), *stop()->obergrenze());
    // 30 s before the upper bound, listening keeps it.
    test::scheduler().advance(220s);
    Q_EMIT runde.zustandGeaendert(Zustand::hoert(id));
    EXPECT_EQ(stop()->deadline(), *stop()->obergrenze());
    const quint64 obergrenze = *stop()->obergrenze();
    // A think time of 30 s with about 10 s left: 30 s more, never past the raised upper bound.
    test::scheduler().advance(20s);
    const quint64 vorher = stop()->deadline();
    Q_EMIT runde.bedenkzeitGemeldet(id, 30s);
    EXPECT_EQ(*stop()->obergrenze(), obergrenze + 30'000'000'000ull);
    EXPECT_EQ(stop()->deadline(), vorher + 30'000'000'000ull);
    EXPECT_LE(stop()->deadline(), *stop()->obergrenze());
    ASSERT_TRUE(m.hoerrundeBedenkzeitBis().has_value());
    EXPECT_EQ(*m.hoerrundeBedenkzeitBis(), test::scheduler().clock().wall() + 30s);
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("AgentLoop"), QStringLiteral("Hörrunde: Bedenkzeit 30 s")));
    Q_EMIT runde.bedenkzeitGemeldet(id, std::nullopt);
    EXPECT_EQ(m.hoerrundeBedenkzeitBis(), std::nullopt);
    EXPECT_EQ(stop()->deadline(), vorher + 30'000'000'000ull);

    // The end of the item releases its hold.
    Q_EMIT runde.abschlussGemeldet(id);
    EXPECT_EQ(f.replies(*held)[0]["status"], "released");
    EXPECT_TRUE(m.heldRequests().gehalteneElemente().isEmpty());
}

TEST(AgentLoopManagerRunde, RoundReportsKeepDraftsAndThePanel) {
    using namespace detail_AgentLoopManagerTest;
    using Zustand = AgentHoerrunde::Zustand;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    auto presenter = std::make_shared<FakePresenter>();
    f.panelWeiche.verbinden(presenter);
    AgentInboxItem a = item(AgentEventKind::question, "s1");
    a.requestState = AgentRequestState::open;
    m.store().einfuegenOderErsetzen(a);
    AgentHoerrunde& runde = m.hoerrundeLauf();

    Q_EMIT runde.entwurfGeaendert(QStringLiteral("Ja"));
    EXPECT_EQ(m.cardFacts().hoerrundeEntwurf, QStringLiteral("Ja"));
    // Dictated segments grow the draft; handed over only during a hidden pause.
    Q_EMIT runde.zuwachsGemeldet(a.id, QStringLiteral("Ja,"));
    Q_EMIT runde.zuwachsGemeldet(a.id, QStringLiteral("bitte."));
    EXPECT_EQ(m.store().element(a.id)->antwortEntwurf, QStringLiteral("Ja, bitte."));
    EXPECT_TRUE(m.drafts().entwurfUebergaben().isEmpty());
    // A draft saved with blanks only withdraws the hand-over.
    m.drafts().entwurfUebergeben(a.id);
    Q_EMIT runde.sicherungGemeldet(a.id, QStringLiteral("  "));
    EXPECT_TRUE(m.drafts().entwurfUebergaben().isEmpty());
    m.store().pausieren(AgentPauseGrund::manuell, true);
    Q_EMIT runde.sicherungGemeldet(a.id, QStringLiteral("Nein."));
    EXPECT_EQ(m.drafts().entwurfUebergaben(), QList<QUuid>{a.id});
    Q_EMIT runde.verwerfungGemeldet(a.id);
    EXPECT_TRUE(m.drafts().entwurfUebergaben().isEmpty());
    EXPECT_EQ(m.drafts().pausenEntwurf(a.id), std::nullopt);

    // A panel the round opened stays open for a handed-over draft.
    m.store().entwurfErsetzen(a.id, QStringLiteral("Später"));
    presenter->nurRunde = true;
    Q_EMIT runde.uebergabeGemeldet(a.id, QStringLiteral("Später"));
    EXPECT_EQ(m.drafts().entwurfUebergaben(), QList<QUuid>{a.id});
    EXPECT_FALSE(presenter->nurRunde);
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("agent.panelMinimiert")), false);
    EXPECT_EQ(m.drafts().pausenEntwurf(a.id), QStringLiteral("Später"));
    EXPECT_TRUE(m.drafts().entwurfUebergaben().isEmpty());

    // Rest followed by reading within the same turn keeps the panel; rest alone lets it go.
    Q_EMIT runde.zustandGeaendert(Zustand::ruhe());
    Q_EMIT runde.zustandGeaendert(Zustand::liestVor(a.id));
    test::scheduler().settle();
    EXPECT_EQ(presenter->rundeBeendetAufrufe, 0);
    Q_EMIT runde.zustandGeaendert(Zustand::ruhe());
    test::scheduler().settle();
    EXPECT_EQ(presenter->rundeBeendetAufrufe, 1);
}

TEST(AgentLoopManagerRunde, CatchUpValidityFollowsKindAndState) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    using S = AgentRequestState;
    const struct {
        AgentEventKind kind;
        std::optional<S> state;
        bool gueltig;
    } cases[] = {
        {AgentEventKind::question, S::open, true},           {AgentEventKind::question, std::nullopt, false},
        {AgentEventKind::question, S::answered, false},      {AgentEventKind::permission, std::nullopt, true},
        {AgentEventKind::permission, S::submitted, true},    {AgentEventKind::permission, S::timedOut, false},
        {AgentEventKind::turnCompleted, std::nullopt, true}, {AgentEventKind::turnFailed, S::open, false},
        {AgentEventKind::sessionEnded, std::nullopt, false},
    };
    for (const auto& c : cases) {
        AgentInboxItem i = item(c.kind, "s1");
        i.requestState = c.state;
        EXPECT_EQ(m.pauses().nachholGueltigPruefen(i), c.gueltig) << int(c.kind);
    }
    AgentInboxItem spaeter = item(AgentEventKind::turnCompleted, "s1");
    spaeter.snoozedUntil = test::scheduler().clock().wall() + std::chrono::minutes(5);
    EXPECT_FALSE(m.pauses().nachholGueltigPruefen(spaeter));
    AgentInboxItem stumm = item(AgentEventKind::turnCompleted, "s9");
    m.store().sessionStummSetzen(true, stumm.adapter, stumm.sessionId);
    EXPECT_FALSE(m.pauses().nachholGueltigPruefen(stumm));
}

TEST(AgentLoopManagerRunde, PausesStopTheCaptureAndAnotherProgramsMicrophonePauses) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    auto diktat = std::make_shared<FakeDiktat>();
    f.diktatWeiche.verbinden(diktat);
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    MicrophoneOccupancy belegung(std::make_shared<UnavailableSoundServer>());
    m.mikrofonBelegungVerbinden(&belegung);
    EXPECT_FALSE(belegung.isStarted());
    f.empfangen();
    // Ready in hands-free mode: the watch runs.
    EXPECT_TRUE(belegung.isStarted());

    // A manual pause outside listening stops a running capture once and lets its tail finish.
    diktat->laeuft = true;
    m.pauses().pauseBeginnen(AgentPauseGrund::manuell, false);
    EXPECT_EQ(diktat->stopps, 1);
    m.pauses().pauseBeenden();
    // The microphone taken by another program ends it at once: two stops.
    diktat->laeuft = true;
    diktat->stopps = 0;
    Q_EMIT belegung.changed(MicrophoneOccupancy::Occupant{QStringLiteral("Konferenz")});
    EXPECT_EQ(diktat->stopps, 2);
    EXPECT_EQ(m.pauses().mikrofonBelegtVon(), QStringLiteral("Konferenz"));
    EXPECT_EQ(m.store().pauseGruende(), std::set<AgentPauseGrund>{AgentPauseGrund::mikrofon});
    EXPECT_TRUE(test::logs().contains(QStringLiteral("AgentLoop"), QStringLiteral("Pause: mikrofon")));
    Q_EMIT belegung.changed(std::nullopt);
    EXPECT_FALSE(m.store().pausiert());
    EXPECT_EQ(m.pauses().mikrofonBelegtVon(), std::nullopt);
    // Our own capture is our own use of the microphone.
    const OwnMicrophoneUse& eigene = m.pauses();
    diktat->laeuft = true;
    EXPECT_TRUE(eigene.recordsNow());
    diktat->laeuft = false;
    EXPECT_FALSE(eigene.recordsNow());

    // Receiving ends: the watch stops and a microphone pause ends with it.
    Q_EMIT belegung.changed(MicrophoneOccupancy::Occupant{QStringLiteral("Konferenz")});
    ASSERT_TRUE(m.store().pausiert());
    m.empfangBeenden();
    EXPECT_FALSE(belegung.isStarted());
    EXPECT_FALSE(m.store().pausiert());
    EXPECT_EQ(m.pauses().mikrofonBelegtVon(), std::nullopt);
    m.mikrofonBelegungVerbinden(nullptr);
}

TEST(AgentLoopManagerRunde, ThePanelOpensOnItsItemOnceTheInboxIsLoaded) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    auto presenter = std::make_shared<FakePresenter>();
    f.panelWeiche.verbinden(presenter);
    const QUuid id = QUuid::createUuid();
    m.panelActions().panelOeffnen(id);
    EXPECT_EQ(presenter->geoeffnet, std::vector<std::optional<QUuid>>{std::nullopt});
    m.inboxLaden();
    EXPECT_EQ(presenter->geoeffnet, (std::vector<std::optional<QUuid>>{std::nullopt, id}));
    m.panelActions().panelOeffnen(id);
    EXPECT_EQ(presenter->geoeffnet.back(), id);
    // The agent shortcut needs agent mode ready.
    m.panelActions().panelPerTaste();
    EXPECT_EQ(presenter->geoeffnet.size(), 3u);
}

TEST(AgentLoopManagerRunde, AnItemIsReadOnRequestOnlyWhileNoDictationRuns) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    AgentLoopManager& m = *f.manager;
    agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("de")));
    SimVorleser vorleser;
    auto diktat = std::make_shared<FakeDiktat>();
    m.vorleserVerbinden(vorleser.reader.get());
    f.diktatWeiche.verbinden(diktat);
    AgentInboxItem fehler = item(AgentEventKind::turnFailed, "s1");
    fehler.essence = QStringLiteral("Der Build ist fehlgeschlagen.");
    m.store().einfuegenOderErsetzen(fehler);
    m.store().zumNachholenVormerken({fehler.id});
    ASSERT_EQ(m.store().element(fehler.id)->nachholen, true);

    diktat->laeuft = true;
    m.panelActions().vorlesenAufWunsch(fehler);
    EXPECT_TRUE(vorleser.synth->spoken.empty());
    diktat->laeuft = false;
    m.panelActions().vorlesenAufWunsch(fehler);
    EXPECT_EQ(vorleser.reader->liestElement(), fehler.id);
    EXPECT_TRUE(vorleser.sprichZuEnde().contains(QStringLiteral("fehlgeschlagen")));
    // Read to its end: its catch-up mark is done.
    EXPECT_NE(m.store().element(fehler.id)->nachholen, true);
    agentAppSpracheQuelleSetzen(nullptr);
}

TEST(AgentLoopManagerRunde, ASimulatedRoundReadsHearsAndSendsTheAnswer) {
    using namespace detail_AgentLoopManagerTest;
    using namespace std::chrono_literals;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("de")));
    SimVorleser vorleser;
    auto diktat = std::make_shared<FakeDiktat>();
    m.vorleserVerbinden(vorleser.reader.get());
    f.diktatWeiche.verbinden(diktat);
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);

    auto held = f.request(question("n1"));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const QUuid id = test::waitingQuestions(m).first()->itemId();
    // Read: the question is spoken while the round reads it.
    EXPECT_EQ(m.hoerrunde(), AgentHoerrunde::Zustand::liestVor(id));
    EXPECT_TRUE(vorleser.sprichZuEnde().contains(QStringLiteral("Welche Datenbank?")));
    test::scheduler().advance(700ms); // the output's tail on the device
    // Heard: the round listens through an agent capture and takes the spoken answer.
    EXPECT_EQ(m.hoerrunde(), AgentHoerrunde::Zustand::hoert(id));
    ASSERT_EQ(diktat->starts, 1);
    diktat->sage(QStringLiteral("Postgres bitte."));
    EXPECT_EQ(m.cardFacts().hoerrundeEntwurf, QStringLiteral("Postgres bitte."));
    test::scheduler().advance(4s);
    EXPECT_EQ(vorleser.sprichZuEnde(), QStringLiteral("Senden?"));
    diktat->sage(QStringLiteral("Ja."));
    // Sent: the answer is the final reply on the companion's waiting connection.
    const auto replies = f.replies(*held);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["status"], "answered");
    EXPECT_EQ(replies[0]["answer"], "Postgres bitte.");
    test::scheduler().settle();
    EXPECT_EQ(m.store().element(id)->requestState, AgentRequestState::answered);
    EXPECT_EQ(vorleser.sprichZuEnde(), QStringLiteral("Gesendet."));
    EXPECT_EQ(m.hoerrunde(), AgentHoerrunde::Zustand::ruhe());
    agentAppSpracheQuelleSetzen(nullptr);
}

// Every reply path writes the answer after the spoken-reply prefix of the answer's own language;
// an answer whose language is not recognised takes the language the item is read in.
TEST(AgentLoopManager, RepliesArePrefixedInTheAnswersLanguageElseTheItems) {
    using namespace detail_AgentLoopManagerTest;
    test::FakeAgentTool codex(QStringLiteral("codex"));
    codex.sonst("Queued message\n");
    Fixture f(std::nullopt, QStringList{codex.path()});
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("de")));
    SimVorleser vorleser(std::make_shared<sim::SimLanguageRecognizer>());
    m.vorleserVerbinden(vorleser.reader.get());
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    Listener listener(f.dir + QStringLiteral("/s.sock"));
    const std::string englisch = "The build is green and the tests pass. Shall I push this?";

    const QString deutsch = QStringLiteral("Sprachantwort des Nutzers über ZelvanVoice");
    const QString english = QStringLiteral("User's spoken reply via ZelvanVoice");
    struct Case {
        const char* antwort;
        QString praefix;
    };
    // German marker words in the first answer; none in the second, so the English item decides.
    const Case cases[] = {{"Ja, das ist gut und ich will es so.", deutsch}, {"Okay, go ahead.", english}};
    int n = 0;
    for (const Case& c : cases) {
        const QString antwort = QString::fromUtf8(c.antwort);
        const std::string session = "e" + std::to_string(++n);

        // A message into a Claude Code session through its messaging socket.
        const QUuid karte = nachrichtenElement(m, (session + "-cc").c_str(), listener.path);
        AgentInboxItem claude = *m.store().element(karte);
        claude.essence = QString::fromStdString(englisch);
        m.store().einfuegenOderErsetzen(claude);
        std::optional<bool> ok;
        m.delivery().nachrichtAntworten(karte, antwort, false, [&](bool v) { ok = v; });
        const auto zeilen = QByteArray::fromStdString(listener.received()).split('\n');
        ASSERT_GE(zeilen.size(), 2);
        EXPECT_TRUE(QString::fromStdString(
                        Json::parse(zeilen[1].toStdString())["message"]["content"].get<std::string>())
                        .startsWith(c.praefix))
            << c.antwort;
        EXPECT_EQ(warten(ok), true);

        // The reply to a held stop hook.
        Json halt = stopHalt("h" + session, "claude_code", session + "-stop");
        halt["hook"]["last_assistant_message"] = englisch;
        auto held = f.request(halt);
        ASSERT_EQ(test::heldStops(m).size(), 1);
        ok.reset();
        m.delivery().nachrichtAntworten(test::heldStops(m).first()->itemId(), antwort, false,
                                        [&](bool v) { ok = v; });
        const auto replies = f.replies(*held);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(replies[0]["reason"].get<std::string>()).startsWith(c.praefix))
            << c.antwort;
        EXPECT_EQ(warten(ok), true);

        // A message through the Codex queue.
        AgentInboxItem codexKarte = item(AgentEventKind::turnCompleted, "x");
        codexKarte.sessionId = QStringLiteral("019a0000-0000-7000-8000-00000000000%1").arg(n);
        codexKarte.adapter = QStringLiteral("codex");
        codexKarte.replyCapability = AgentReplyCapability::sessionMessage;
        codexKarte.essence = QString::fromStdString(englisch);
        m.store().einfuegenOderErsetzen(codexKarte);
        ok.reset();
        m.delivery().nachrichtAntworten(codexKarte.id, antwort, false, [&](bool v) { ok = v; });
        EXPECT_EQ(warten(ok), true);
        const auto aufrufe = codex.aufrufe();
        ASSERT_FALSE(aufrufe.empty());
        EXPECT_TRUE(aufrufe.back().value(2).startsWith(QStringLiteral("--message=") + c.praefix))
            << c.antwort;
    }
    m.vorleserVerbinden(nullptr);
    agentAppSpracheQuelleSetzen(nullptr);
}

TEST(AgentLoopManagerRunde, AgentModeIsBusyWhileTheRoundReadsANoticeNothingWaitsFor) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    SimVorleser vorleser;
    auto diktat = std::make_shared<FakeDiktat>();
    m.vorleserVerbinden(vorleser.reader.get());
    f.diktatWeiche.verbinden(diktat);
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    EXPECT_FALSE(m.agentBeschaeftigt());

    // A finished turn that holds nothing open: only the round is at work.
    f.hook(wire::AgentFrameType::claudeHook,
           {{"hook_event_name", "Stop"}, {"session_id", "s1"}, {"last_assistant_message", "Fertig."}});
    ASSERT_EQ(m.store().items().size(), 1);
    ASSERT_EQ(m.hoerrunde(), AgentHoerrunde::Zustand::liestVor(m.store().items().first().id));
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
    EXPECT_TRUE(test::heldStops(m).isEmpty());
    EXPECT_TRUE(m.delivery().sendungenLaufend().isEmpty());
    EXPECT_TRUE(m.agentBeschaeftigt());

    m.hoerrundeAbbrechen(false, true);
    test::scheduler().settle();
    EXPECT_EQ(m.hoerrunde(), AgentHoerrunde::Zustand::ruhe());
    EXPECT_FALSE(m.agentBeschaeftigt());
    m.vorleserVerbinden(nullptr);
}

TEST(AgentLoopManagerRunde, AtShutdownAWaitingPermissionHearsAppClosedAndIsStoredCancelled) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    auto frage = f.request(freigabe("n1"));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const QUuid id = test::waitingQuestions(m).first()->itemId();

    m.herunterfahren();
    const auto replies = f.replies(*frage);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.back()["status"], "cancelled");
    EXPECT_EQ(replies.back()["reason"], "app_closed");
    // The inbox file read anew holds the request cancelled.
    const AgentInboxLoad stored = AgentInboxPersistence{f.dir}.load();
    const auto it = std::find_if(stored.items.cbegin(), stored.items.cend(),
                                 [&](const AgentInboxItem& i) { return i.id == id; });
    ASSERT_NE(it, stored.items.cend());
    EXPECT_EQ(it->requestState, AgentRequestState::cancelled);
}

// "Erledigt" on a card whose question still waits tells the waiting agent the question was
// superseded, on the question's own nonce, and the card goes.
// Opening a card's session in the Claude desktop app hands the decision to the session: what
// waits on the card ends once the link is made, before it is opened, so a link that does not open
// leaves nothing waiting.
TEST(AgentLoopManager, OpeningInClaudeEndsWhatWaitsOnTheCardBeforeTheLinkIsOpened) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    f.defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    const QString sessions = f.home + QStringLiteral("/.claude/sessions");
    ASSERT_TRUE(QDir().mkpath(sessions));
    const auto eintrag = [&](const char* datei, const char* json) {
        QFile file(sessions + QLatin1Char('/') + QLatin1String(datei));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    };
    eintrag("1.json", R"({"sessionId":"s1","hostSessionId":"local_0193a6f2-1111-7000-8000-000000000001"})");
    eintrag("2.json", R"({"sessionId":"s2","hostSessionId":"local_0193a6f2-1111-7000-8000-000000000002"})");
    eintrag("3.json", R"({"sessionId":"s3"})");
    m.names().registryNeuLesen();
    test::scheduler().settle();
    ASSERT_EQ(m.names().sessionEintraege().size(), 3);
    struct Links final : AgentLinkOeffner {
        std::vector<QUrl> versucht;
        bool oeffnen(const QUrl& link) override {
            versucht.push_back(link);
            return false;
        }
    } links;
    m.linkOeffnerVerbinden(&links);

    // A waiting permission request: cancelled as opened in the session, though the link failed.
    auto frage = f.request(freigabe("n1"));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const QUuid freigabeId = test::waitingQuestions(m).first()->itemId();
    EXPECT_FALSE(m.panelActions().inClaudeOeffnen(*m.store().element(freigabeId)));
    const auto antworten = f.replies(*frage);
    ASSERT_EQ(antworten.size(), 1u);
    EXPECT_EQ(antworten[0]["status"], "cancelled");
    EXPECT_EQ(antworten[0]["reason"], "opened_in_session");
    EXPECT_EQ(m.store().element(freigabeId)->requestState, AgentRequestState::cancelled);
    ASSERT_EQ(links.versucht.size(), 1u);
    EXPECT_EQ(links.versucht[0].toString(),
              QStringLiteral("claude://claude.ai/epitaxy/local_0193a6f2-1111-7000-8000-000000000001"));

    // A held stop hook: released.
    auto stop = f.request(stopHalt("h1", "claude_code", "s2"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    EXPECT_FALSE(m.panelActions().inClaudeOeffnen(*m.store().element(test::heldStops(m).first()->itemId())));
    EXPECT_EQ(f.replies(*stop)[0]["status"], "released");
    EXPECT_TRUE(m.heldRequests().gehalteneElemente().isEmpty());
    EXPECT_EQ(links.versucht.size(), 2u);

    // Without a link nothing ends and nothing is tried.
    auto ohneLink = f.request(stopHalt("h2", "claude_code", "s3"));
    ASSERT_EQ(test::heldStops(m).size(), 1);
    EXPECT_FALSE(m.panelActions().inClaudeOeffnen(*m.store().element(test::heldStops(m).first()->itemId())));
    EXPECT_EQ(test::heldStops(m).size(), 1);
    EXPECT_EQ(links.versucht.size(), 2u);
    m.linkOeffnerVerbinden(nullptr);
}

TEST(AgentLoopManager, DismissingAWaitingQuestionTellsItsAgentItWasSuperseded) {
    using namespace detail_AgentLoopManagerTest;
    Fixture f;
    f.empfangen();
    AgentLoopManager& m = *f.manager;
    auto frage = f.request(question("q-1"));
    ASSERT_EQ(test::waitingQuestions(m).size(), 1);
    const QUuid id = test::heldRequest(m, QStringLiteral("q-1"))->itemId();
    // The panel redraws its cards as the item's state changes, in the middle of closing the
    // request: memory given back just before is handed out again then.
    std::vector<std::unique_ptr<char[]>> neu;
    QObject::connect(&m.store(), &AgentInboxStore::itemsChanged, &m.store(), [&neu] {
        for (std::size_t groesse = 16; groesse <= 512; groesse += 8)
            for (int i = 0; i < 4; ++i) {
                neu.push_back(std::make_unique<char[]>(groesse));
                std::memset(neu.back().get(), 0x7f, groesse);
            }
    });
    m.panelActions().erledigen(*m.store().element(id));
    EXPECT_EQ(f.replies(*frage), std::vector<Json>({{{"status", "cancelled"},
                                                     {"reason", "superseded"},
                                                     {"channel", "mac_text"},
                                                     {"retry", "none"},
                                                     {"request_nonce", "q-1"}}}));
    EXPECT_TRUE(test::waitingQuestions(m).isEmpty());
    EXPECT_FALSE(m.store().element(id));
}

} // namespace zv
