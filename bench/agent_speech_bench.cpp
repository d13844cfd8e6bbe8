// Agent mode's spoken texts on long inputs: markdown to speech and the speakable form of a shell
// command, each on 800 and 8000 characters. The larger input should cost at most about ten times
// the smaller one; a rule that walks the text again per character shows up as far more.
#include "agent/AgentFreigabe.h"
#include "agent/AgentSprechtext.h"

#include <benchmark/benchmark.h>

namespace zv::detail_agent_speech_bench {

// Agent markdown: headings, lists, emphasis, links, inline code, a fenced block and a table.
QString markdown(int zeichen) {
    const QString baustein = QStringLiteral(
        "## Änderungen im Parser\n"
        "Ich habe **den Fehler** in `parse_header()` behoben, siehe [Ticket](https://example.com/t/42?x=1).\n"
        "- Tests für `my_value_name` ergänzt; alle laufen durch…\n"
        "1. Doku aktualisiert? Ja!\n"
        "> Zitat aus dem Review: „Passt so.“\n"
        "```\nint main() { return 0; }\n```\n"
        "| a | b |\n|---|---|\n| 1 | 2 |\n"
        "Soll ich committen?\n\n");
    QString text;
    while (text.size() < zeichen)
        text += baustein;
    return text.left(zeichen);
}

// A long chained command with paths, quotes, redirections and addresses.
QString befehl(int zeichen) {
    const QString baustein =
        QStringLiteral("cd /Users/me/src/app && npm test -- --grep 'parser cases' 2>&1 | tail -n 20; "
                       "sudo env LANG=C /bin/ls -la /var/log/system/x.log > /dev/null && "
                       "curl -s https://example.com/docs/guide/intro | grep -c \"Intro\" || echo done; ");
    QString text;
    while (text.size() < zeichen)
        text += baustein;
    return text.left(zeichen);
}

} // namespace zv::detail_agent_speech_bench

static void BM_AgentMarkdownSpeech(benchmark::State& state) {
    const QString text = zv::detail_agent_speech_bench::markdown(int(state.range(0)));
    for (auto _ : state) {
        QString speech = zv::agentMarkdownSprechtext(text, QStringLiteral("de"));
        benchmark::DoNotOptimize(speech);
    }
}
BENCHMARK(BM_AgentMarkdownSpeech)->Arg(800)->Arg(8000)->Unit(benchmark::kMicrosecond);

static void BM_AgentCommandSpeech(benchmark::State& state) {
    const QString text = zv::detail_agent_speech_bench::befehl(int(state.range(0)));
    for (auto _ : state) {
        auto speech = zv::AgentFreigabe::befehlSprechform(text);
        benchmark::DoNotOptimize(speech);
    }
}
BENCHMARK(BM_AgentCommandSpeech)->Arg(800)->Arg(8000)->Unit(benchmark::kMicrosecond);
