// The shared controls: 300 mixed components (settings rows with switches, chips, key-cap rows,
// notices) built, laid out and drawn in one window, against 300 plain Text items in the same run
// (goal: at most 4× the plain window); and our inline markdown of 20 000 characters against 2 000
// (goal: at most 15×). Reports p50 and p95 of each and the ratios of the medians.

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

QByteArray mixedWindow() {
    QString items;
    for (int i = 0; i < 75; ++i) {
        items +=
            QStringLiteral("ZVSettingsRow { width: 420; title: \"Einstellung %1\"; subtitle: \"Erklärung\"; "
                           "ZVToggle { checked: %2 } }\n")
                .arg(i)
                .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"));
        items += QStringLiteral("ZVToken { label: \"Wort %1\"; canRemove: true }\n").arg(i);
        items +=
            QStringLiteral("ZVShortcutKeys { shortcut: ({ keyCode: 40, modifiers: 0x1E0000, isFnKey: false, "
                           "display: \"⌃⌥⇧⌘K\" }) }\n");
        items += QStringLiteral("ZVNotice { width: 420; text: \"Hinweis %1\"; dismissible: true }\n").arg(i);
    }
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

// Builds the window, lays it out and draws its first frame.
double buildAndDraw(QQmlComponent& component) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        qFatal("components_bench: %s", qPrintable(component.errorString()));
    window->show();
    const QImage frame = window->grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
    return millisecondsSince(start);
}

void MixedComponentsAgainstPlainText(benchmark::State& state) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    const auto mixed = compiled(engine, mixedWindow(), QStringLiteral("Mixed"));
    const auto plain = compiled(engine, plainWindow(), QStringLiteral("Plain"));
    std::vector<double> mixedTimes, plainTimes;
    // The first build of each loads the types it uses and their pictures; it is not counted.
    buildAndDraw(*mixed);
    buildAndDraw(*plain);
    for (auto _ : state) {
        mixedTimes.clear();
        plainTimes.clear();
        for (int i = 0; i < 15; ++i) {
            mixedTimes.push_back(buildAndDraw(*mixed));
            plainTimes.push_back(buildAndDraw(*plain));
            QCoreApplication::processEvents();
        }
    }
    state.counters["mixed_p50_ms"] = percentile(mixedTimes, 0.5);
    state.counters["mixed_p95_ms"] = percentile(mixedTimes, 0.95);
    state.counters["plain_p50_ms"] = percentile(plainTimes, 0.5);
    state.counters["plain_p95_ms"] = percentile(plainTimes, 0.95);
    state.counters["ratio_p50"] = percentile(mixedTimes, 0.5) / percentile(plainTimes, 0.5);
}
BENCHMARK(MixedComponentsAgainstPlainText)->Iterations(1)->Unit(benchmark::kMillisecond);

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

} // namespace zv::detail_ComponentsBench
