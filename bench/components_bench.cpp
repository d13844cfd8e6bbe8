// The shared controls: 300 mixed components (settings rows with switches, chips, key-cap rows,
// notices) built, laid out and drawn in one window, against 300 plain Text items in the same run
// (goal: at most 4× the plain window); and our inline markdown of 20 000 characters against 2 000
// (goal: at most 15×). Reports p50 and p95 of each and the ratios of the medians, in wall time and
// in the main thread's processor time (which a loaded machine does not stretch); and each kind of
// component alone, 300 of it, against the same plain window.

#include "BenchStats.h"

#include "app/QmlEngineSetup.h"
#include "components/InlineMarkdown.h"
#include "components/TextStyle.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <malloc.h>
#include <utility>
#include <vector>

namespace zv::detail_ComponentsBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

QByteArray windowWith(const QString& items) {
    return QStringLiteral("import QtQuick\nimport ZelvanVoice.Components\n"
                          "Window { width: 900; height: 700\n Flow { width: 900\n%1\n }\n}\n")
        .arg(items)
        .toUtf8();
}

// The four kinds of the mixed window, one instance each of number `i`.
QString settingsRow(int i) {
    return QStringLiteral("ZVSettingsRow { width: 420; title: \"Einstellung %1\"; subtitle: \"Erklärung\"; "
                          "ZVToggle { checked: %2 } }\n")
        .arg(i)
        .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"));
}
QString chip(int i) {
    return QStringLiteral("ZVToken { label: \"Wort %1\"; canRemove: true }\n").arg(i);
}
QString keyCaps(int) {
    return QStringLiteral("ZVShortcutKeys { shortcut: ({ keyCode: 40, modifiers: 0x1E0000, isFnKey: false, "
                          "display: \"⌃⌥⇧⌘K\" }) }\n");
}
QString notice(int i) {
    return QStringLiteral("ZVNotice { width: 420; text: \"Hinweis %1\"; dismissible: true }\n").arg(i);
}

QByteArray mixedWindow() {
    QString items;
    for (int i = 0; i < 75; ++i)
        items += settingsRow(i) + chip(i) + keyCaps(i) + notice(i);
    return windowWith(items);
}

QByteArray windowOf(QString (*kind)(int)) {
    QString items;
    for (int i = 0; i < 300; ++i)
        items += kind(i);
    return windowWith(items);
}

QByteArray plainWindow() {
    QString items;
    for (int i = 0; i < 300; ++i)
        items += QStringLiteral("Text { text: \"Eintrag %1\" }\n").arg(i);
    return windowWith(items);
}

// The window's document, compiled once: what is timed is building its objects, not reading
// its text.
std::unique_ptr<QQmlComponent> compiled(QQmlEngine& engine, const QByteArray& source, const QString& name) {
    auto component = std::make_unique<QQmlComponent>(&engine);
    component->setData(source, QUrl(QStringLiteral("qrc:/bench/%1.qml").arg(name)));
    if (!component->isReady())
        qFatal("components_bench: %s", qPrintable(component->errorString()));
    return component;
}

// Large buffers (the window's frame, its grab) stay with the program between builds instead of
// going back to the system and faulting in anew each time: on a loaded virtual machine those
// page faults dominated and scattered both windows' times.
void keepLargeBuffers() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> wall, cpu;
    void clear() {
        wall.clear();
        cpu.clear();
    }
};

// Builds the window, lays it out and draws its first frame; the time it took, on the clock and
// in this thread's processor time.
void buildAndDraw(QQmlComponent& component, Times* times = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadMilliseconds();
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        qFatal("components_bench: %s", qPrintable(component.errorString()));
    window->show();
    const QImage frame = window->grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
    if (times) {
        times->cpu.push_back(threadMilliseconds() - cpuStart);
        times->wall.push_back(millisecondsSince(start));
    }
}

void MixedComponentsAgainstPlainText(benchmark::State& state) {
    keepLargeBuffers();
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    const auto mixed = compiled(engine, mixedWindow(), QStringLiteral("Mixed"));
    const auto plain = compiled(engine, plainWindow(), QStringLiteral("Plain"));
    Times mixedTimes, plainTimes;
    // The first build of each loads the types it uses and their pictures; it is not counted.
    buildAndDraw(*mixed);
    buildAndDraw(*plain);
    for (auto _ : state) {
        mixedTimes.clear();
        plainTimes.clear();
        for (int i = 0; i < 15; ++i) {
            buildAndDraw(*mixed, &mixedTimes);
            buildAndDraw(*plain, &plainTimes);
            QCoreApplication::processEvents();
        }
    }
    state.counters["mixed_p50_ms"] = percentile(mixedTimes.wall, 0.5);
    state.counters["mixed_p95_ms"] = percentile(mixedTimes.wall, 0.95);
    state.counters["plain_p50_ms"] = percentile(plainTimes.wall, 0.5);
    state.counters["plain_p95_ms"] = percentile(plainTimes.wall, 0.95);
    state.counters["ratio_p50"] = percentile(mixedTimes.wall, 0.5) / percentile(plainTimes.wall, 0.5);
    state.counters["mixed_cpu_p50_ms"] = percentile(mixedTimes.cpu, 0.5);
    state.counters["plain_cpu_p50_ms"] = percentile(plainTimes.cpu, 0.5);
    state.counters["cpu_ratio_p50"] = percentile(mixedTimes.cpu, 0.5) / percentile(plainTimes.cpu, 0.5);
}
BENCHMARK(MixedComponentsAgainstPlainText)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each kind alone: 300 of it against 300 plain texts, to show where the mixed window's time goes.
void EachKindAgainstPlainText(benchmark::State& state) {
    struct Kind {
        const char* name;
        QString (*make)(int);
    };
    const Kind kinds[] = {{"row", settingsRow}, {"chip", chip}, {"keys", keyCaps}, {"notice", notice}};
    keepLargeBuffers();
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    const auto plain = compiled(engine, plainWindow(), QStringLiteral("Plain"));
    buildAndDraw(*plain);
    for (auto _ : state) {
        Times plainTimes;
        for (int i = 0; i < 7; ++i)
            buildAndDraw(*plain, &plainTimes);
        const double plainCpu = percentile(plainTimes.cpu, 0.5);
        state.counters["plain_cpu_p50_ms"] = plainCpu;
        for (const Kind& kind : kinds) {
            const auto window = compiled(engine, windowOf(kind.make), QString::fromLatin1(kind.name));
            buildAndDraw(*window);
            Times times;
            for (int i = 0; i < 7; ++i) {
                buildAndDraw(*window, &times);
                QCoreApplication::processEvents();
            }
            const double cpu = percentile(times.cpu, 0.5);
            state.counters[std::string(kind.name) + "_cpu_p50_ms"] = cpu;
            state.counters[std::string(kind.name) + "_cpu_ratio"] = cpu / plainCpu;
        }
    }
}
BENCHMARK(EachKindAgainstPlainText)->Iterations(1)->Unit(benchmark::kMillisecond);

QString markdownOf(int characters) {
    const QString sentence =
        QStringLiteral("Sag **„Neue Zeile“**, um eine *neue* Zeile zu beginnen, oder öffne die "
                       "[Befehlsliste](zvaction://befehle) mit `⌘K`. ");
    QString text;
    while (text.size() < characters)
        text += sentence;
    return text.left(characters);
}

double markdownTime(const QString& markdown) {
    const auto start = std::chrono::steady_clock::now();
    const QString html = markdownRichText(markdown, 300, 600);
    benchmark::DoNotOptimize(html.size());
    return millisecondsSince(start);
}

void MarkdownLongAgainstShort(benchmark::State& state) {
    const QString longText = markdownOf(20000);
    const QString shortText = markdownOf(2000);
    std::vector<double> longTimes, shortTimes;
    for (auto _ : state) {
        longTimes.clear();
        shortTimes.clear();
        for (int i = 0; i < 60; ++i) {
            longTimes.push_back(markdownTime(longText));
            shortTimes.push_back(markdownTime(shortText));
        }
    }
    state.counters["long_p50_ms"] = percentile(longTimes, 0.5);
    state.counters["long_p95_ms"] = percentile(longTimes, 0.95);
    state.counters["short_p50_ms"] = percentile(shortTimes, 0.5);
    state.counters["short_p95_ms"] = percentile(shortTimes, 0.95);
    state.counters["ratio_p50"] = percentile(longTimes, 0.5) / percentile(shortTimes, 0.5);
}
BENCHMARK(MarkdownLongAgainstShort)->Iterations(1)->Unit(benchmark::kMillisecond);

// Texts that make a careless parser read the rest of the text again at every character: open
// brackets that never close, backtick runs without their partner, link addresses that never end.
void MarkdownUnclosedAgainstShort(benchmark::State& state) {
    const std::pair<const char*, QString> patterns[] = {{"brackets", QStringLiteral("[a ")},
                                                        {"codeInBrackets", QStringLiteral("[`a` ")},
                                                        {"addresses", QStringLiteral("[a](<b ")}};
    for (auto _ : state) {
        for (const auto& [name, pattern] : patterns) {
            QString longText, shortText;
            while (longText.size() < 20000)
                longText += pattern;
            shortText = longText.left(2000);
            longText.truncate(20000);
            std::vector<double> longTimes, shortTimes;
            for (int i = 0; i < 9; ++i) {
                longTimes.push_back(markdownTime(longText));
                shortTimes.push_back(markdownTime(shortText));
            }
            state.counters[std::string(name) + "_long_p50_ms"] = percentile(longTimes, 0.5);
            state.counters[std::string(name) + "_ratio_p50"] =
                percentile(longTimes, 0.5) / percentile(shortTimes, 0.5);
        }
    }
}
BENCHMARK(MarkdownUnclosedAgainstShort)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_ComponentsBench
