// Loading the settings store at start from a defaults file that holds every setting; and in the
// settings layer of the real main window, a category click to its next frame for each category
// against an empty page in the same run (goal: at most 3×, p95 at most 100 ms).

#include "BenchStats.h"

#include "app/Application.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "stores/AppRouter.h"
#include "stores/SettingsStore.h"
#include "views/settings/SettingsViewModels.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

namespace zv::detail_settings_bench {

const LanguageEnvironment languages{{QStringLiteral("de-AT"), QStringLiteral("en-US")},
                                    {QStringLiteral("de")}};

// A defaults file in which every setting holds a chosen (non-default) value.
QString fullDefaultsFile() {
    const QString path = ApplicationPaths().defaultsFile(QStringLiteral("settings-bench"));
    UserDefaults defaults(path);
    SettingsStore s(defaults, languages);
    s.setSecondaryShortcut(DictationShortcut{96, 0, false, QStringLiteral("F5")});
    s.setQuickDictionaryShortcut(DictationShortcut{54, 0, false, QStringLiteral("⌘ rechts")});
    s.setPrimaryShortcut(s.primaryShortcut());
    s.setAssistantShortcut(s.assistantShortcut());
    s.setAgentShortcut(DictationShortcut{40, 0x820000, true, QStringLiteral("fn⇧K")});
    s.setTranslationShortcut(s.translationShortcut());
    s.setAnchorShortcut(s.anchorShortcut());
    s.setNextFieldShortcut(s.nextFieldShortcut());
    s.setPreviousFieldShortcut(s.previousFieldShortcut());
    s.setTriggerMode(TriggerMode::toggle);
    s.setSelectedContext({{QStringLiteral("medical"), QStringLiteral("kardiologie")}});
    s.setModuleRetention({{QStringLiteral("medical"), RetentionExplicit{HistoryRetention::sevenDays}},
                          {QStringLiteral("legal"), RetentionFollowsGeneral{}}});
    s.setEnhancementLevel(EnhancementLevel::light);
    s.setVoiceEditCommands(true);
    s.setDirectOutput(true);
    s.setDisabledCommands(
        {QStringLiteral("semikolon"), QStringLiteral("strichpunkt"), QStringLiteral("komma")});
    s.setFillerWords({QStringLiteral("äh"), QStringLiteral("ähm"), QStringLiteral("also")});
    for (const QString& key : allStyleKeys())
        s.setStyleValues([&] {
            StyleValues v = s.styleValues();
            v.insert(key, false);
            return v;
        }());
    s.setLowercaseOutput(true);
    s.setRemoveFillerWords(true);
    s.setSpaceAfterInsert(false);
    s.setAutoDictionaryLearning(false);
    s.setDictationStartSound(false);
    s.setDiktatKlang(DiktatKlang::trommel);
    s.setPauseOtherAudioWhileDictating(false);
    s.setAppContextDetection(false);
    s.setNotificationPosition(NotificationPosition::bottomCenter);
    s.setAgentModusAktiv(true);
    s.setAgentFertigMitteilungen(true);
    s.setAgentFreisprechen(true);
    s.setAgentVorleseUmfang(AgentVorleseUmfang::meldung);
    s.setAgentHoerPause(AgentHoerPause::lang);
    s.setAgentHoerWartezeit(AgentHoerWartezeit::kurz);
    s.setAgentBedenkzeit(AgentBedenkzeit::lang);
    s.setAgentStimme(AgentStimme::weiblich1);
    s.setAgentPanelFolgtSpaces(false);
    s.setAgentAutoPause(false);
    s.setSpeechMikeEnabled(false);
    s.setSpeechMikeMicRouting(false);
    s.setQuickTriggers({QStringLiteral("hey voice"), QStringLiteral("hallo")});
    s.setDialogTriggers({QStringLiteral("frage")});
    s.setFieldContextEnabled(false);
    s.setMultilingual(false);
    s.setTranslationEnabled(true);
    s.setTranslationTargetLanguage(QStringLiteral("fr"));
    s.setTranslationSourceLanguage(QStringLiteral("de"));
    s.setAudioInputMode(AudioInputMode::priorityList);
    s.setInputDeviceUID(QStringLiteral("usb-0d8c-0014"));
    s.setPriorityDeviceUIDs({QStringLiteral("usb-0d8c-0014"), QStringLiteral("builtin")});
    s.setTranscriptRetention(HistoryRetention::thirtyDays);
    s.setLiveTextPreview(false);
    s.setStatusLabelMode(StatusLabelMode::instant);
    s.setStatusLabelDelay(1.2);
    s.setHorizontalCloseCollapse(true);
    s.setMaxLiveTextHeight(320.5);
    s.setScrollFadeHeight(30.5);
    s.setRestoreClipboardAfterPaste(false);
    s.setClipboardRestoreDelay(0.8);
    s.setForceWelcomeBanner(true);
    s.setTesterShowLiveAnnouncements(true);
    s.setTesterHistoryDetails(true);
    s.setHistoryFullText(false);
    s.setTesterShadowCompare(true);
    s.setTesterKeepEngineMarks(true);
    s.setTesterAnchorFocusReturn(true);
    s.setTesterSttEngine(QStringLiteral("engine-b"));
    s.setTesterViewAsUser(true);
    defaults.set(QStringLiteral("settings.recorderStyle"), QStringLiteral("mini"));
    defaults.flush();
    return path;
}

} // namespace zv::detail_settings_bench

// The store's own work: every key read, parsed and checked once.
static void BM_SettingsStoreLoad(benchmark::State& state) {
    using namespace zv;
    UserDefaults defaults(detail_settings_bench::fullDefaultsFile());
    state.counters["keys"] = double(defaults.keys().size());
    for (auto _ : state) {
        SettingsStore store(defaults, detail_settings_bench::languages);
        benchmark::DoNotOptimize(store.translationShortcut());
    }
}
BENCHMARK(BM_SettingsStoreLoad)->Unit(benchmark::kMicrosecond);

// What a start pays: opening the defaults file, then loading the store from it.
static void BM_SettingsStoreLoadFromFile(benchmark::State& state) {
    using namespace zv;
    const QString path = detail_settings_bench::fullDefaultsFile();
    for (auto _ : state) {
        UserDefaults defaults(path);
        SettingsStore store(defaults, detail_settings_bench::languages);
        benchmark::DoNotOptimize(store.translationShortcut());
    }
}
BENCHMARK(BM_SettingsStoreLoadFromFile)->Unit(benchmark::kMicrosecond);

// A sidebar click's work: the layer switches its category, the page is built, the frame drawn.
static void BM_SettingsCategoryToNextFrame(benchmark::State& state) {
    using namespace zv;
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    if (!app.showMainWindow())
        qFatal("settings_bench: no main window");
    QQuickWindow* window = app.mainWindow();
    app.router().openSettings(SettingsCategory{});
    SettingsLayerModel& layer = *app.settingsViews().layer();
    const QStringList categories{QStringLiteral("allgemein"), QStringLiteral("startSichtbarkeit"),
                                 QStringLiteral("audioEingang"), QStringLiteral("datenschutzBackup"),
                                 QStringLiteral("agentModus")};
    // A module slug the catalogue lacks shows the empty page area.
    const QString empty = QStringLiteral("module:leer");
    const auto show = [&](const QString& category) {
        const auto start = std::chrono::steady_clock::now();
        layer.select(category);
        benchmark::DoNotOptimize(window->grabWindow().constBits());
        const double ms = bench::millisecondsSince(start);
        QCoreApplication::processEvents();
        return ms;
    };
    std::vector<double> pages, emptyPages;
    for (const QString& category : categories)
        show(category); // warm-up: each page's file compiled once
    for (auto _ : state) {
        for (int round = 0; round < 10; ++round) {
            for (const QString& category : categories) {
                pages.push_back(show(category));
                emptyPages.push_back(show(empty));
            }
        }
    }
    state.counters["pages_p50_ms"] = bench::percentile(pages, 0.5);
    state.counters["pages_p95_ms"] = bench::percentile(pages, 0.95);
    state.counters["empty_p50_ms"] = bench::percentile(emptyPages, 0.5);
    state.counters["empty_p95_ms"] = bench::percentile(emptyPages, 0.95);
    state.counters["ratio_p50"] = bench::percentile(pages, 0.5) / bench::percentile(emptyPages, 0.5);
    app.stop();
}
BENCHMARK(BM_SettingsCategoryToNextFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
