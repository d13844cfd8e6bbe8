// The start-up check of the three agent-tool integrations (Claude Code, Codex, Grok Build) against
// the real command-line programs, installed and enabled beforehand: how long the whole check takes
// and how much of it the main thread spends working (the programs run on the integrations' own
// queue). Goal: main-thread time at most a tenth of the total.
//
// The programs come from the same pinned npm installation the integration tests use; without npm
// or the registry the benchmark reports that and measures nothing.

#include "agent/AgentIntegrations.h"
#include "agent/wire/AgentSupportFiles.h"
#include "diagnostics/TelemetrySink.h"
#include "platform/process/linux/PosixProcessSpawner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace zv::detail_InstallerBench {

// The set-up's telemetry is not what is measured here.
struct NoTelemetry final : TelemetrySink {
    void record(const TelemetryEvent&) override {}
    void count(TelemetryCounter) override {}
};

QString buildDir() {
    return QFileInfo(QCoreApplication::applicationDirPath()).path();
}

std::optional<QString> programme() {
    const QString pointer = buildDir() + QStringLiteral("/agent-clis.path");
    if (!QFileInfo::exists(pointer) || QFile(pointer).size() == 0)
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(ZV_INSTALL_AGENT_CLIS), pointer});
    QFile f(pointer);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString bin = QString::fromUtf8(f.readAll()).trimmed();
    if (bin.isEmpty() || !QFileInfo(bin + QStringLiteral("/claude")).isExecutable())
        return std::nullopt;
    return bin;
}

double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the task to its end on this (the main) thread's event loop.
void bisFertig(Task<void> op) {
    TaskScope scope;
    scope.start(std::move(op));
    while (scope.runningCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

Task<void> alleEinrichten(AgentIntegrations* i) {
    co_await i->claude().einrichten();
    co_await i->codex().einrichten();
    co_await i->grok().aktivieren();
}

void BM_StartAbgleich(benchmark::State& state) {
    const auto bin = programme();
    if (!bin) {
        state.SkipWithError("the agent tools' programs are not installed (no npm or no registry)");
        return;
    }
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    QDir().mkpath(home + QStringLiteral("/.codex"));
    QDir().mkpath(home + QStringLiteral("/.grok"));
    QFile config(home + QStringLiteral("/.codex/config.toml"));
    config.open(QIODevice::WriteOnly | QIODevice::Truncate);
    config.write("model = \"o3\"\n");
    config.close();
    char pattern[] = "/tmp/zvbenchXXXXXX";
    const QString verzeichnis = QString::fromLocal8Bit(::mkdtemp(pattern)) + QStringLiteral("/agent");

    AgentIntegrations::Config c;
    c.home = home;
    c.verzeichnis = verzeichnis;
    c.helferQuelle = buildDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent");
    c.spawner = std::make_shared<PosixProcessSpawner>();
    c.claudeOrte = QStringList{*bin + QStringLiteral("/claude")};
    c.codexOrte = QStringList{*bin + QStringLiteral("/codex")};
    NoTelemetry telemetry;
    AgentIntegrations integrations(c, telemetry);
    {
        TaskScope scope;
        scope.start(alleEinrichten(&integrations));
        while (scope.runningCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const bool bereit = integrations.claude().status() == AgentIntegrationStatus::installiert() &&
                        integrations.codex().status() == AgentIntegrationStatus::installiert() &&
                        integrations.grok().status() == AgentIntegrationStatus::installiert();
    if (!bereit) {
        state.SkipWithError("setting the integrations up failed");
        return;
    }

    double mainMs = 0, totalMs = 0;
    for (auto _ : state) {
        // A changed companion makes each installer do its full check: copy, payload, updates.
        ::utimensat(AT_FDCWD, QFile::encodeName(verzeichnis + QStringLiteral("/zelvan-agent")).constData(),
                    nullptr, 0);
        const double cpu0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        bisFertig(integrations.einrichten([] { return true; }));
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        mainMs += threadCpuMs() - cpu0;
    }
    const double n = double(state.iterations());
    state.counters["total_ms"] = totalMs / n;
    state.counters["main_thread_ms"] = mainMs / n;
    state.counters["main_share"] = mainMs / totalMs;
    std::printf("installer_bench: claude %s, codex %s; start check %.0f ms, main thread %.1f ms (%.3f of it; "
                "goal <= 0.1)\n",
                "2.1.348", "0.177.3", totalMs / n, mainMs / n, mainMs / totalMs);
    QDir(verzeichnis).removeRecursively();
}
BENCHMARK(BM_StartAbgleich)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace zv::detail_InstallerBench
