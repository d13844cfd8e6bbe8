// The path of one agent hook event through the app: frame decode, the one read of its payload,
// normalisation and the inbox insert (with order, trimming to 500 items and completion markers).
#include "agent/AgentInboxStore.h"
#include "agent/wire/AgentWireFrame.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace zv::detail_agent_event_bench {

constexpr int kPool = 10000;

std::string payload(int i) {
    const nlohmann::json j = {
        {"session_id", "sess-" + std::to_string(i % 40)},
        {"turn_id", "turn-" + std::to_string(i)},
        {"hook_event_name", i % 10 == 0 ? "Notification" : "Stop"},
        {"notification_type", "idle_prompt"},
        {"cwd", "/home/dev/projects/app-" + std::to_string(i % 7)},
        {"claude_version", "2.1.230"},
        {"model", "model-x"},
        {"last_assistant_message",
         "Ich habe die Tests angepasst und den Fehler im Parser behoben.\n\nAlle 214 Tests laufen durch. "
         "Soll ich auch die Dokumentation aktualisieren?\n\nKurzfassung: Parser repariert, Tests grün."},
        {"message", "Claude wartet auf deine Eingabe"},
    };
    return j.dump();
}

const std::string& token() {
    static const std::string t(16, '\x5a');
    return t;
}

std::vector<std::string> frames() {
    std::vector<std::string> out;
    out.reserve(kPool);
    for (int i = 0; i < kPool; ++i)
        out.push_back(*wire::AgentWireFrame::kodieren(1, token(), payload(i)));
    return out;
}

} // namespace zv::detail_agent_event_bench

static void BM_AgentFrameDecode(benchmark::State& state) {
    using namespace zv::detail_agent_event_bench;
    const auto pool = frames();
    zv::wire::AgentFrameReader reader;
    std::size_t i = 0;
    for (auto _ : state) {
        auto decoded = reader.append(pool[i++ % pool.size()]);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_AgentFrameDecode);

static void BM_AgentNormalize(benchmark::State& state) {
    using namespace zv::detail_agent_event_bench;
    std::vector<std::string> payloads;
    for (int i = 0; i < kPool; ++i)
        payloads.push_back(payload(i));
    zv::AgentEventNormalizer normalizer(zv::AgentCapabilityMatrix::claudeCode());
    const QList<zv::AgentInboxItem> items;
    const QMap<QString, zv::AgentSessionInfo> sessions;
    const QMap<QString, QList<zv::AgentCompletionMarker>> markers;
    const zv::AgentNormalizationContext context{&items, &sessions, &markers, {}};
    std::size_t i = 0;
    for (auto _ : state) {
        // Read as the socket reads it, then normalised.
        auto result =
            normalizer.normalize(zv::wire::AgentHookEvent::lesen(payloads[i++ % payloads.size()]), context);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AgentNormalize);

// Decode + normalise + apply to an inbox that fills up to its cap of 500 items.
static void BM_AgentEventIntake(benchmark::State& state) {
    using namespace zv::detail_agent_event_bench;
    const auto pool = frames();
    zv::wire::AgentFrameReader reader;
    auto store = std::make_unique<zv::AgentInboxStore>(std::nullopt, zv::AgentCapabilityMatrix::claudeCode());
    std::size_t i = 0;
    for (auto _ : state) {
        if (i == pool.size()) {
            // The same turns again would be dropped as duplicates: start over with a fresh inbox.
            state.PauseTiming();
            store =
                std::make_unique<zv::AgentInboxStore>(std::nullopt, zv::AgentCapabilityMatrix::claudeCode());
            i = 0;
            state.ResumeTiming();
        }
        auto decoded = reader.append(pool[i++]);
        for (const auto& frame : *decoded) {
            auto result = store->ereignisVerarbeiten(zv::wire::AgentHookEvent::lesen(frame.payload),
                                                     QStringLiteral("claude_code"));
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["items"] = double(store->items().size());
}
BENCHMARK(BM_AgentEventIntake);
