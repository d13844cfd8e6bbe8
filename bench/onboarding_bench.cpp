// The first run's microphone page with its 23 level bars moving on every frame, against the static
// language page in the same run: 200 frames of each in the real first-run container. Goals: the
// microphone page's frame at most 2× the language page's, and its p95 at most 8 ms. Reports p50
// and p95 of each and the ratio of the medians.

#include "BenchStats.h"

#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "stores/SettingsKeys.h"
#include "views/onboarding/MicTestLevelBars.h"
#include "views/onboarding/OnboardingFlowModel.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace zv::detail_OnboardingBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

constexpr int kFrames = 200;

struct Run {
    std::vector<double> frames;
    quint64 barFrames = 0;
    float level = 0;
};

// Shows the first run at the stored step `step` in a window of the container and draws its frames.
Run drawStep(const QString& step) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    // A built-in microphone that hears a tone, so the level probe runs while the bars draw.
    auto* capture = dynamic_cast<sim::SimAudioCapture*>(app.platform().audioCapture.get());
    if (!capture)
        qFatal("onboarding_bench: no simulated microphone");
    capture->addDevice(sim::SimInputDevice{.id = 11,
                                           .uid = QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                           .name = QStringLiteral("Eingebautes Mikrofon"),
                                           .isBuiltIn = true});
    capture->setDefaultInput(11);
    static_cast<sim::SimMicrophonePermission&>(*app.platform().microphonePermission)
        .setStatus(MicrophoneAuthorization::authorized);
    app.userDefaults().setString(SettingsKey::onboardingStep, step);
    QQmlComponent component(&app.qmlEngine());
    component.setData("import QtQuick\nimport ZelvanVoice.Views\n"
                      "Window { id: win; width: 1200; height: 800\n"
                      " required property OnboardingFlowModel flow\n"
                      " OnboardingContainer { anchors.fill: parent; flow: win.flow }\n}\n",
                      QUrl(QStringLiteral("qrc:/bench/Onboarding.qml")));
    std::unique_ptr<QObject> root(
        component.isReady()
            ? component.createWithInitialProperties(
                  {{QStringLiteral("flow"), QVariant::fromValue<QObject*>(&app.onboardingFlow())}})
            : nullptr);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window)
        qFatal("onboarding_bench: %s", qPrintable(component.errorString()));
    window->show();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->grabWindow().constBits());
    }
    if (app.onboardingFlow().stepRaw() != step)
        qFatal("onboarding_bench: the first run shows %s, not %s", qPrintable(app.onboardingFlow().stepRaw()),
               qPrintable(step));
    auto* bars = window->findChild<MicTestLevelBars*>();
    const quint64 barsBefore = bars ? bars->frames() : 0;
    Run run;
    for (int i = 0; i < kFrames; ++i) {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(window->grabWindow().constBits());
        run.frames.push_back(millisecondsSince(start));
    }
    run.barFrames = bars ? bars->frames() - barsBefore : 0;
    run.level = bars && bars->source() ? bars->source()->level() : 0;
    root.reset();
    app.stop();
    return run;
}

void MicrophonePageAgainstLanguagePage(benchmark::State& state) {
    Run mic, language;
    for (auto _ : state) {
        mic = drawStep(QStringLiteral("micTest"));
        language = drawStep(QStringLiteral("language2"));
    }
    if (mic.barFrames < kFrames)
        qFatal("onboarding_bench: the bars painted %llu of %d frames", mic.barFrames, kFrames);
    const double micP50 = percentile(mic.frames, 0.5), micP95 = percentile(mic.frames, 0.95);
    const double langP50 = percentile(language.frames, 0.5), langP95 = percentile(language.frames, 0.95);
    state.counters["bars"] = 23;
    state.counters["bar_frames"] = double(mic.barFrames);
    state.counters["mic_level"] = mic.level;
    state.counters["mic_p50_ms"] = micP50;
    state.counters["mic_p95_ms"] = micP95;
    state.counters["language_p50_ms"] = langP50;
    state.counters["language_p95_ms"] = langP95;
    state.counters["ratio_p50"] = micP50 / langP50;
    std::printf("microphone page: p50 %.2f ms, p95 %.2f ms; language page: p50 %.2f ms, p95 %.2f ms; "
                "ratio %.2f (goal <= 2), microphone p95 goal <= 8 ms: %s\n",
                micP50, micP95, langP50, langP95, micP50 / langP50,
                micP50 / langP50 <= 2 && micP95 <= 8 ? "met" : "missed");
}
BENCHMARK(MicrophonePageAgainstLanguagePage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_OnboardingBench
