// The glossary: a dictionary page of 5 000 words against one of 50 in the same run, scrolled frame
// by frame with its letter rail following (goal: frame time at most 2× the small page), and the
// grouping, column split and current rail letter of 5 000 words (goal: p95 under one 60 Hz frame,
// 16.7 ms). Reports p50 and p95 of each and the ratio of the medians.

#include "BenchStats.h"

#include "app/QmlEngineSetup.h"
#include "components/Glossary.h"
#include "components/TextStyle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::detail_GlossaryBench {

using zv::bench::percentile;
using zv::bench::millisecondsSince;

QStringList words(int count) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüé");
    QRandomGenerator random(42);
    QStringList list;
    for (int i = 0; i < count; ++i) {
        QString word;
        const int length = 3 + int(random.bounded(9));
        for (int c = 0; c < length; ++c)
            word += letters.at(int(random.bounded(letters.size())));
        list << (i % 7 == 0 ? word.toUpper().left(1) + word.mid(1) : word);
    }
    return list;
}

QByteArray pageWith(const QStringList& list) {
    QString entries;
    for (const QString& word : list)
        entries += QStringLiteral("{ \"word\": \"%1\" },").arg(word);
    return QStringLiteral(R"(import QtQuick
import ZelvanVoice.Components
Window {
    width: 900; height: 700
    property alias scroller: scroll
    Flickable {
        id: scroll
        anchors.fill: parent
        contentHeight: glossaryView.height
        clip: true
        ZVGlossary {
            id: glossaryView
            width: 900; height: implicitHeight; columns: 2
            entries: [%1]
            row: ZVWordRow { required property var modelData; width: parent ? parent.width : 0; word: modelData.word }
        }
    }
    ZVGlossaryIndexRail { anchors.fill: parent; flickable: scroll; glossary: glossaryView }
}
)")
        .arg(entries)
        .toUtf8();
}

// Scrolls the page by one row per frame and draws each frame; the times of the frames.
std::vector<double> scrollFrames(QQmlEngine& engine, const QByteArray& source, int frames) {
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/bench/Glossary.qml")));
    std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        qFatal("glossary_bench: %s", qPrintable(component.errorString()));
    window->show();
    window->grabWindow();
    QObject* scroller = window->property("scroller").value<QObject*>();
    const double last = std::max(0.0, scroller->property("contentHeight").toDouble() - window->height());
    std::vector<double> times;
    double y = 0;
    for (int i = 0; i < frames; ++i) {
        y = y + 36 > last ? 0 : y + 36;
        const auto start = std::chrono::steady_clock::now();
        scroller->setProperty("contentY", y);
        QCoreApplication::processEvents();
        const QImage frame = window->grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        times.push_back(millisecondsSince(start));
    }
    return times;
}

void ScrollLargeAgainstSmallPage(benchmark::State& state) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    const QByteArray large = pageWith(words(5000));
    const QByteArray small = pageWith(words(50));
    std::vector<double> largeTimes, smallTimes;
    for (auto _ : state) {
        largeTimes = scrollFrames(engine, large, 60);
        smallTimes = scrollFrames(engine, small, 60);
    }
    state.counters["large_p50_ms"] = percentile(largeTimes, 0.5);
    state.counters["large_p95_ms"] = percentile(largeTimes, 0.95);
    state.counters["small_p50_ms"] = percentile(smallTimes, 0.5);
    state.counters["small_p95_ms"] = percentile(smallTimes, 0.95);
    state.counters["ratio_p50"] = percentile(largeTimes, 0.5) / percentile(smallTimes, 0.5);
}
BENCHMARK(ScrollLargeAgainstSmallPage)->Iterations(1)->Unit(benchmark::kMillisecond);

void GroupSplitAndRailOf5000(benchmark::State& state) {
    const QStringList keys = words(5000);
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 40; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<glossary::Group> groups = glossary::groups(keys, collator);
            std::vector<double> weights;
            glossary::RailState rail;
            double y = 0;
            for (const glossary::Group& group : groups) {
                weights.push_back(double(group.items.size()) * 36);
                rail.letters << group.letter;
                rail.groups.insert(group.letter, {y, y + weights.back()});
                y += weights.back();
            }
            rail.top = 0;
            benchmark::DoNotOptimize(glossary::balancedSplit(weights));
            benchmark::DoNotOptimize(glossary::currentLetter(rail, std::nullopt, y / 2));
            times.push_back(millisecondsSince(start));
        }
    }
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
}
BENCHMARK(GroupSplitAndRailOf5000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_GlossaryBench
