// The main window: from creating it to its first frame, 20 times, against a bare window in the
// same run (goal: at most 4×); and the dictionary page scrolled through 2 000 words against 20
// (goal: at most 2× per frame). Reports p50 and p95 of each and the ratios of the medians, and of
// the main window apart the time until its objects are made and the time that drawing took, and
// the window opened at the account page, and what the start page costs over that one.

#include "BenchStats.h"

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "components/WindowPaintedItem.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "networking/AccountTypes.h"
#include "stores/AppRouter.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "views/RootViewModel.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <vector>

namespace zv::detail_MainWindowBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

Application::Options simOptions() {
    return Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
}

// The window's pages show to a signed-in user once the launch-time update check has ended. The
// benchmark signs a sample user in (simulated keychain) and gives the window a root model of its
// own without that check, so every frame measured is one of the main window.
std::unique_ptr<RootViewModel> signedInRoot(Application& app) {
    AuthResponse sample;
    sample.token = QStringLiteral("bench");
    sample.user = UserProfile{1, 1, QStringLiteral("bench@example.com"), QStringLiteral("Bench"),
                              QStringLiteral("member")};
    app.session().persistSession(sample);
    for (int i = 0; i < 200 && !app.session().isSignedIn(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    RootViewModel::Inputs inputs;
    inputs.session = &app.session();
    inputs.defaults = &app.userDefaults();
    auto root = std::make_unique<RootViewModel>(std::move(inputs));
    if (root->content() != RootViewModel::Main)
        qFatal("main_window_bench: the main window does not show its pages");
    return root;
}

QVariantMap mainWindowProperties(Application& app, RootViewModel& root) {
    QVariantMap properties = app.viewProperties(QStringLiteral("MainWindow.qml"));
    properties.insert(QStringLiteral("root"), QVariant::fromValue(static_cast<QObject*>(&root)));
    return properties;
}

struct FirstFrame {
    double total = 0; // from creating the window to its first frame
    double made = 0;  // until its objects are made and completed
};

// Creates the window from `url` (or `data`), shows it and draws its first frame.
FirstFrame showToFirstFrame(Application& app, const QUrl& url, const QByteArray& data,
                            const QVariantMap& properties) {
    const auto start = std::chrono::steady_clock::now();
    QQmlComponent component(&app.qmlEngine());
    if (data.isEmpty())
        component.loadUrl(url);
    else
        component.setData(data, url);
    std::unique_ptr<QObject> object(component.isReady() ? component.createWithInitialProperties(properties)
                                                        : nullptr);
    // As the application asks it (see Application::makeWindow).
    auto* window = dynamic_cast<QQuickWindow*>(object.get());
    if (!window)
        qFatal("main_window_bench: %s", qPrintable(component.errorString()));
    const double made = millisecondsSince(start);
    window->show();
    const QImage frame = window->grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
    return {millisecondsSince(start), made};
}

// Each side draws into a window-sized image and copies it out. Freed and allocated again, such
// images come either from the heap or from fresh pages of the system, depending on where the
// allocator's dynamic threshold happens to stand; on a virtual machine the page faults of fresh
// pages can cost more than the frame itself and swamp both sides. A fixed threshold keeps them
// on the heap, so a run measures the windows.
void keepFramesOnTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// One measured main window, in a function of its own: a profiler told to collect only inside
// `measuredMainWindow` (callgrind's --toggle-collect) sees the 20 measured windows and neither the
// first one, which compiles and loads what the others find ready, nor the bare ones; told to
// collect inside `measuredBareWindow`, it sees the 20 bare windows they are measured against.
[[gnu::noinline]] FirstFrame measuredMainWindow(Application& app, const QUrl& url,
                                                const QVariantMap& properties) {
    return showToFirstFrame(app, url, {}, properties);
}

[[gnu::noinline]] FirstFrame measuredBareWindow(Application& app, const QUrl& url, const QByteArray& data) {
    return showToFirstFrame(app, url, data, {});
}

void MainWindowAgainstBareWindow(benchmark::State& state) {
    keepFramesOnTheHeap();
    Application app(simOptions());
    const std::unique_ptr<RootViewModel> root = signedInRoot(app);
    const QUrl mainUrl = viewUrl(QStringLiteral("MainWindow.qml"));
    const QVariantMap properties = mainWindowProperties(app, *root);
    const QByteArray bare("import QtQuick\nWindow { width: 1078; height: 740 }\n");
    const QUrl bareUrl(QStringLiteral("qrc:/bench/Bare.qml"));
    std::vector<double> mainTimes, mainMade, mainDrawn, bareTimes, accountTimes;
    showToFirstFrame(app, mainUrl, {}, properties);
    showToFirstFrame(app, bareUrl, bare, {});
    const ZVWindowPaintedItem::KeptPictures keptBefore = ZVWindowPaintedItem::keptPictures();
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const FirstFrame main = measuredMainWindow(app, mainUrl, properties);
            mainTimes.push_back(main.total);
            mainMade.push_back(main.made);
            mainDrawn.push_back(main.total - main.made);
            bareTimes.push_back(measuredBareWindow(app, bareUrl, bare).total);
            QCoreApplication::processEvents();
        }
        // How many of the measured windows' painted items were put back from kept pictures, and
        // how many painted to be kept (per window).
        const ZVWindowPaintedItem::KeptPictures kept = ZVWindowPaintedItem::keptPictures();
        state.counters["pictures_reused_per_window"] = double(kept.reused - keptBefore.reused) / 20;
        state.counters["pictures_kept_per_window"] = double(kept.kept - keptBefore.kept) / 20;
        state.counters["pictures_kept_mb"] = double(kept.bytes) / (1 << 20);
        // The same window opened at the account page: what the start page costs over another
        // page.
        app.router().setSelectedTab(MainDestination::konto);
        for (int i = 0; i < 20; ++i) {
            accountTimes.push_back(showToFirstFrame(app, mainUrl, {}, properties).total);
            QCoreApplication::processEvents();
        }
        app.router().setSelectedTab(MainDestination::start);
    }
    state.counters["main_p50_ms"] = percentile(mainTimes, 0.5);
    state.counters["main_p95_ms"] = percentile(mainTimes, 0.95);
    state.counters["main_made_p50_ms"] = percentile(mainMade, 0.5);
    state.counters["main_drawn_p50_ms"] = percentile(mainDrawn, 0.5);
    state.counters["bare_p50_ms"] = percentile(bareTimes, 0.5);
    state.counters["bare_p95_ms"] = percentile(bareTimes, 0.95);
    state.counters["ratio_p50"] = percentile(mainTimes, 0.5) / percentile(bareTimes, 0.5);
    state.counters["account_page_p50_ms"] = percentile(accountTimes, 0.5);
    state.counters["start_over_account_p50_ms"] = percentile(mainTimes, 0.5) - percentile(accountTimes, 0.5);
    app.stop();
}
BENCHMARK(MainWindowAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Draws 40 frames of the dictionary page scrolled step by step through the whole list (each
// frame shows other words); the time of each frame. Each side runs in a home of its own: the
// dictionary is stored, and one side must not start with the other's words.
std::vector<double> scrollFrames(int words) {
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("ZV_HOME");
    qputenv("ZV_HOME", home.path().toUtf8());
    const auto restoreHome = qScopeGuard([&] { qputenv("ZV_HOME", previousHome); });
    Application app(simOptions());
    QStringList terms;
    for (int i = 0; i < words; ++i)
        terms.push_back(QString(QChar(u'a' + i % 26)) + QStringLiteral("wort%1").arg(i));
    const std::unique_ptr<RootViewModel> root = signedInRoot(app);
    // The sample user has seen every module's welcome: its card would otherwise cover the page
    // from a moment that differs from run to run, on one side or the other.
    for (const ContentModule& module : ContentModule::all())
        app.userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
    app.dictionary().addWords(terms);
    app.router().setSelectedTab(MainDestination::woerterbuch);
    QQmlComponent component(&app.qmlEngine(), viewUrl(QStringLiteral("MainWindow.qml")));
    std::unique_ptr<QObject> object(
        component.isReady() ? component.createWithInitialProperties(mainWindowProperties(app, *root))
                            : nullptr);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        qFatal("main_window_bench: no main window");
    window->show();
    benchmark::DoNotOptimize(window->grabWindow().constBits());
    auto* scroll = window->findChild<QQuickItem*>(QStringLiteral("dictionaryScroll"));
    if (!scroll)
        qFatal("main_window_bench: no dictionary page");
    std::vector<double> times;
    const double range = std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height());
    for (int step = 0; step < 40; ++step) {
        const auto start = std::chrono::steady_clock::now();
        // A list shorter than the page cannot scroll; it moves by a row and back instead, so
        // that every step still draws a frame with the words in a new place.
        scroll->setProperty("contentY", range > 0 ? range * step / 39.0 : (step % 2) * 36.0);
        benchmark::DoNotOptimize(window->grabWindow().constBits());
        times.push_back(millisecondsSince(start));
    }
    object.reset();
    app.stop();
    return times;
}

void DictionaryScrollManyAgainstFew(benchmark::State& state) {
    keepFramesOnTheHeap();
    std::vector<double> many, few;
    for (auto _ : state) {
        many = scrollFrames(2000);
        few = scrollFrames(20);
    }
    state.counters["many_p50_ms"] = percentile(many, 0.5);
    state.counters["many_p95_ms"] = percentile(many, 0.95);
    state.counters["few_p50_ms"] = percentile(few, 0.5);
    state.counters["few_p95_ms"] = percentile(few, 0.95);
    state.counters["ratio_p50"] = percentile(many, 0.5) / percentile(few, 0.5);
}
BENCHMARK(DictionaryScrollManyAgainstFew)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_MainWindowBench
