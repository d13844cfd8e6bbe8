// The agent panel on the application's own inbox: the card list of 200 sessions with 500 items
// scrolled frame by frame against the same list holding one card in the same run (goal: frame time
// at most 2×), and an inbox change until the changed card shows it (goal: p95 at most 4 ms).
// Reports p50 and p95 of each and the ratio of the scrolling medians.
//
// The one card is a session whose long message is opened to its full length, taller than the
// list, so both lists scroll the same viewport over drawn content and every step renders a frame
// that moves; what differs is the number of cards the list holds.

#include "BenchStats.h"

#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "support/AgentLoopState.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace zv::detail_AgentPanelBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

Application::Options simOptions() {
    return Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
}

AgentInboxItem element(int session, int index) {
    static const AgentEventKind arten[] = {AgentEventKind::question, AgentEventKind::turnCompleted,
                                           AgentEventKind::permission, AgentEventKind::needsAttention};
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = arten[(session + index) % 4];
    if (item.eventKind == AgentEventKind::question || item.eventKind == AgentEventKind::permission)
        item.requestState = AgentRequestState::open;
    item.replyCapability = AgentReplyCapability::syncTool;
    item.adapter = session % 3 == 0 ? QStringLiteral("codex") : QStringLiteral("claude_code");
    item.sessionId = QStringLiteral("session-%1").arg(session);
    item.cwd = QStringLiteral("/home/jana/projekte/projekt-%1").arg(session % 17);
    item.displayName = QStringLiteral("projekt-%1").arg(session % 17);
    item.essence = QStringLiteral("Meldung %1 der Session %2: Die Tests laufen, soll ich danach den Zweig "
                                  "zusammenführen und die alten Spalten entfernen?")
                       .arg(index)
                       .arg(session);
    item.observedAt = std::chrono::system_clock::now() - std::chrono::minutes(session % 90);
    return item;
}

// A session whose message runs over many lines.
AgentInboxItem langesElement() {
    AgentInboxItem item = element(0, 0);
    QStringList zeilen;
    for (int i = 0; i < 150; ++i)
        zeilen << QStringLiteral("Zeile %1: Die Tests laufen, danach führe ich den Zweig zusammen.").arg(i);
    item.essence = zeilen.join(QLatin1Char('\n'));
    return item;
}

// An application whose inbox holds `items`, its panel shown with `karten` cards; the card of
// `aufklappen` opened to its full length.
struct Panel {
    std::unique_ptr<Application> app;
    QQuickWindow* window = nullptr;
    QObject* liste = nullptr;

    Panel(const std::vector<AgentInboxItem>& items, int karten, const std::optional<QUuid>& aufklappen = {})
        : app(std::make_unique<Application>(simOptions())) {
        AgentInboxStore& store = app->agentLoop().store();
        for (const AgentInboxItem& item : items)
            store.einfuegenOderErsetzen(item);
        if (aufklappen)
            app->agentPanelView()->aufklappenUmschalten(aufklappen->toString(QUuid::WithoutBraces));
        app->agentPanel()->oeffnen();
        window = app->agentPanel()->panel();
        if (!window)
            qFatal("agent_panel_bench: no panel window");
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        window->grabWindow();
        liste = window->findChild<QObject*>(QStringLiteral("AgentKartenListe"));
        if (!liste || app->agentKartenListe().count() != karten)
            qFatal("agent_panel_bench: the card list is not there");
    }
    ~Panel() {
        app->stop();
        app.reset();
    }

    double sichtHoehe() const { return liste->property("height").toDouble(); }
    double inhaltHoehe() const { return liste->property("contentHeight").toDouble(); }
};

// 200 sessions with 500 items.
std::vector<AgentInboxItem> vieleSessions() {
    std::vector<AgentInboxItem> items;
    for (int i = 0; i < 500; ++i)
        items.push_back(element(i % 200, i / 200));
    return items;
}

// Scrolls the card list by 40 points per frame and draws each frame; the times of the frames.
std::vector<double> scrollFrames(Panel& panel, int frames) {
    const double last = std::max(0.0, panel.inhaltHoehe() - panel.sichtHoehe());
    if (last < 40 * 4)
        qFatal("agent_panel_bench: the list does not scroll (content %.0f, viewport %.0f)",
               panel.inhaltHoehe(), panel.sichtHoehe());
    std::vector<double> times;
    double y = 0;
    for (int i = 0; i < frames; ++i) {
        y = y + 40 > last ? 0 : y + 40;
        const auto start = std::chrono::steady_clock::now();
        panel.liste->setProperty("contentY", y);
        QCoreApplication::processEvents();
        const QImage frame = panel.window->grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        times.push_back(millisecondsSince(start));
    }
    return times;
}

void ScrollTwoHundredSessionsAgainstOneCard(benchmark::State& state) {
    std::vector<double> largeTimes, smallTimes;
    double largeViewport = 0, smallViewport = 0, smallContent = 0;
    for (auto _ : state) {
        {
            Panel large(vieleSessions(), 200);
            largeViewport = large.sichtHoehe();
            largeTimes = scrollFrames(large, 60);
        }
        {
            const AgentInboxItem lang = langesElement();
            Panel small({lang}, 1, lang.id);
            smallViewport = small.sichtHoehe();
            smallContent = small.inhaltHoehe();
            smallTimes = scrollFrames(small, 60);
        }
    }
    state.counters["large_p50_ms"] = percentile(largeTimes, 0.5);
    state.counters["large_p95_ms"] = percentile(largeTimes, 0.95);
    state.counters["small_p50_ms"] = percentile(smallTimes, 0.5);
    state.counters["small_p95_ms"] = percentile(smallTimes, 0.95);
    state.counters["ratio_p50"] = percentile(largeTimes, 0.5) / percentile(smallTimes, 0.5);
    state.counters["ratio_p95"] = percentile(largeTimes, 0.95) / percentile(smallTimes, 0.95);
    state.counters["viewport_large"] = largeViewport;
    state.counters["viewport_small"] = smallViewport;
    state.counters["content_small"] = smallContent;
}
BENCHMARK(ScrollTwoHundredSessionsAgainstOneCard)->Iterations(1)->Unit(benchmark::kMillisecond);

// An item's text changes in the inbox; timed until the card list's row holds the new text and
// the card's bindings have run.
void InboxChangeToUpdatedCard(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        Panel panel(vieleSessions(), 200);
        AgentInboxStore& store = panel.app->agentLoop().store();
        AgentSessionCardsModel& karten = panel.app->agentKartenListe();
        times.clear();
        for (int i = 0; i < 200; ++i) {
            const int zeile = (i * 37) % karten.count();
            AgentInboxItem item = karten.karten()[zeile].item;
            item.essence = QStringLiteral("Neue Meldung %1: der Build ist grün.").arg(i);
            const auto start = std::chrono::steady_clock::now();
            store.einfuegenOderErsetzen(item);
            QCoreApplication::processEvents();
            const int neu = karten.zeileFuer(item.id.toString(QUuid::WithoutBraces));
            if (neu < 0 || karten.werte(neu).essence != item.essence)
                qFatal("agent_panel_bench: the card did not follow the inbox");
            times.push_back(millisecondsSince(start));
        }
    }
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
}
BENCHMARK(InboxChangeToUpdatedCard)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_AgentPanelBench
