// One agent hook event through the running agent loop: a frame written to the real agent socket,
// read and checked on the socket's queue, then taken in on the main thread until its card is
// announced. Timed per event: the main thread's CPU time and the time from the write to the
// announcement, with an empty inbox and with one that holds 500 items.
// And one held permission request's round trip: the companion's request written to the socket,
// its card in the inbox, "Erlauben" chosen on it, until the reply is read back on the connection.
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentWireFrame.h"
#include "foundation/UserDefaults.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "support/AgentLoopFakes.h"
#include "support/AgentLoopState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::detail_agent_loop_bench {

double threadCpuUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

double monotonicUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

struct Loop {
    QString dir;
    std::unique_ptr<UserDefaults> defaults;
    test::TelemetrieSammler telemetrie;
    test::AgentDiktatWeiche diktatWeiche;
    test::AgentPanelWeiche panelWeiche;
    sim::SimFileWatcher fileWatcher;
    std::unique_ptr<AgentLoopManager> manager;
    std::string token;
    int announced = 0;
    QUuid letztes;

    explicit Loop(int vorbelegt) {
        QByteArray root("/tmp/zvlb-XXXXXX");
        ::mkdtemp(root.data());
        dir = QString::fromLocal8Bit(root) + QStringLiteral("/a");
        defaults = std::make_unique<UserDefaults>(QString::fromLocal8Bit(root) + QStringLiteral("/defaults"));
        AgentLoopManager::Config config;
        config.store = std::make_unique<AgentInboxStore>(AgentInboxPersistence{dir},
                                                         AgentCapabilityMatrix::claudeCode(), defaults.get());
        AgentIntegrations::Config integrations;
        integrations.home = QDir::homePath();
        integrations.verzeichnis = dir;
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), telemetrie);
        config.home = QDir::homePath();
        config.defaults = defaults.get();
        manager = std::make_unique<AgentLoopManager>(std::move(config), telemetrie, diktatWeiche, panelWeiche,
                                                     fileWatcher);
        QObject::connect(&manager->announcer(), &AgentAnnouncer::kartenMeldung,
                         [this](const AgentInboxItem& card) {
                             ++announced;
                             letztes = card.id;
                         });
        defaults->setBool(QStringLiteral("settings.agentModusAktiv"), true);
        manager->integrations().grok().setStatus(AgentIntegrationStatus::installiert());
        manager->empfaengerStarten();
        token = *wire::agentTokenLesen(wire::agentPfad(QFile::encodeName(dir).toStdString(), "agent.token"));
        for (int i = 0; i < vorbelegt; ++i) {
            AgentInboxItem item;
            item.id = QUuid::createUuid();
            item.eventKind = AgentEventKind::turnCompleted;
            item.adapter = QStringLiteral("claude_code");
            item.sessionId = QStringLiteral("alt-%1").arg(i % 40);
            item.turnId = QStringLiteral("alt-turn-%1").arg(i);
            item.cwd = QStringLiteral("/home/dev/projects/app-%1").arg(i % 7);
            item.essence =
                QStringLiteral("Ältere Meldung %1 mit etwas Text, wie Agenten ihn schreiben.").arg(i);
            item.observedAt = std::chrono::system_clock::now() - std::chrono::seconds(vorbelegt - i);
            manager->store().einfuegenOderErsetzen(item);
        }
    }
    ~Loop() {
        manager->empfangBeenden();
        manager.reset();
        QDir(dir).removeRecursively();
    }

    std::string frame(int i) const {
        const nlohmann::json payload = {
            {"hook_event_name", "Stop"},
            {"session_id", "sess-" + std::to_string(i)},
            {"turn_id", "turn-" + std::to_string(i)},
            {"cwd", "/home/dev/projects/app-" + std::to_string(i % 7)},
            {"last_assistant_message",
             "Ich habe den Parser repariert.\n\nKurzfassung: Parser repariert, Tests grün."}};
        return *wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::claudeHook), token,
                                               payload.dump());
    }

    // A connection to the agent socket, as the companion opens it.
    int verbinden() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(test::stateOf(manager->receiver()).server->socketPath());
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return fd;
    }

    // Writes `bytes` and runs the main thread until a card is announced.
    void schreibenBisGemeldet(int fd, const std::string& bytes) {
        const int vorher = announced;
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        while (announced == vorher)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Writes one frame and runs the main thread until its card is announced; the main thread's
    // CPU time and the latency in microseconds.
    std::pair<double, double> einEreignis(int i) {
        const std::string bytes = frame(i);
        const int fd = verbinden();
        const double cpu0 = threadCpuUs();
        const double t0 = monotonicUs();
        schreibenBisGemeldet(fd, bytes);
        const double t1 = monotonicUs();
        const double cpu1 = threadCpuUs();
        ::close(fd);
        return {cpu1 - cpu0, t1 - t0};
    }

    // Sends one permission request, allows it once its card is in the inbox and reads the reply on
    // the same connection; the main thread's CPU time and the round trip in microseconds.
    std::pair<double, double> eineFreigabe(int i) {
        const nlohmann::json payload = {{"request_nonce", "nonce-" + std::to_string(i)},
                                        {"kind", "permission_request"},
                                        {"session_id", "perm-" + std::to_string(i)},
                                        {"cwd", "/home/dev/projects/app-" + std::to_string(i % 7)},
                                        {"tool_name", "Bash"},
                                        {"tool_input", R"({"command":"git status"})"}};
        const std::string bytes = *wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::request),
                                                                  token, payload.dump());
        const int fd = verbinden();
        const double cpu0 = threadCpuUs();
        const double t0 = monotonicUs();
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        const QString session = QStringLiteral("perm-%1").arg(i);
        for (std::optional<QUuid> karte; !karte;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            for (const AgentInboxItem& item : manager->store().items())
                if (item.sessionId == session)
                    karte = item.id;
            if (karte)
                letztes = *karte;
        }
        manager->delivery().antwortSenden(letztes, QStringLiteral("Erlauben"), QStringLiteral("allow"));
        std::string buffer;
        for (bool beantwortet = false; !beantwortet;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            pollfd lesbar{fd, POLLIN, 0};
            ::poll(&lesbar, 1, 1);
            char chunk[4096];
            for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) != 0;) {
                if (n < 0)
                    break;
                buffer.append(chunk, std::size_t(n));
            }
            if (const auto decoded = wire::AgentWireFrame::dekodieren(buffer))
                for (const auto& frame : decoded->frames)
                    beantwortet = beantwortet || frame.payload.find("\"status\"") != std::string::npos;
        }
        const double t1 = monotonicUs();
        const double cpu1 = threadCpuUs();
        ::close(fd);
        return {cpu1 - cpu0, t1 - t0};
    }
};

double quantil(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

} // namespace zv::detail_agent_loop_bench

static void BM_AgentLoopHookToAnnouncement(benchmark::State& state) {
    using namespace zv::detail_agent_loop_bench;
    Loop loop(int(state.range(0)));
    std::vector<double> cpu, latenz;
    int i = 0;
    for (auto _ : state) {
        const auto [c, l] = loop.einEreignis(i++);
        cpu.push_back(c);
        latenz.push_back(l);
        // The hook rate limit of the socket allows 20 frames a second per adapter; keep under it.
        state.PauseTiming();
        if (state.range(0) == 0)
            loop.manager->store().markiereUeberholt(loop.letztes);
        const double bis = monotonicUs() + 55'000;
        while (monotonicUs() < bis)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["main_cpu_p50_us"] = quantil(cpu, 0.5);
    state.counters["main_cpu_p95_us"] = quantil(cpu, 0.95);
    state.counters["latency_p50_us"] = quantil(latenz, 0.5);
    state.counters["latency_p95_us"] = quantil(latenz, 0.95);
    state.counters["inbox"] = double(loop.manager->store().items().size());
}
BENCHMARK(BM_AgentLoopHookToAnnouncement)->Arg(0)->Arg(500)->Iterations(200)->Unit(benchmark::kMicrosecond);

static void BM_AgentLoopHeldPermissionRoundTrip(benchmark::State& state) {
    using namespace zv::detail_agent_loop_bench;
    Loop loop(0);
    // Permission requests are held in voice mode only.
    loop.defaults->setBool(QStringLiteral("settings.agentFreisprechen"), true);
    std::vector<double> cpu, latenz;
    int i = 0;
    for (auto _ : state) {
        const auto [c, l] = loop.eineFreigabe(i++);
        cpu.push_back(c);
        latenz.push_back(l);
        state.PauseTiming();
        loop.manager->store().markiereUeberholt(loop.letztes);
        const double bis = monotonicUs() + 55'000;
        while (monotonicUs() < bis)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["main_cpu_p50_us"] = quantil(cpu, 0.5);
    state.counters["main_cpu_p95_us"] = quantil(cpu, 0.95);
    state.counters["latency_p50_us"] = quantil(latenz, 0.5);
    state.counters["latency_p95_us"] = quantil(latenz, 0.95);
}
BENCHMARK(BM_AgentLoopHeldPermissionRoundTrip)->Iterations(200)->Unit(benchmark::kMicrosecond);
