#include "app/Application.h"

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "history/HistoryRecordingFiles.h"
#include "history/HistoryStore.h"
#include "history/ShadowCompareService.h"
#include "networking/APIClient.h"
#include "rescue/ServiceComparisonSource.h"
#include "rescue/ShadowFetchService.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>

namespace zv {

void Application::startHistory(const ApplicationPaths& paths) {
    HistoryStore::Setup setup;
    const QString support = paths.applicationSupport();
    const bool haveSupport = !support.isEmpty() && makePrivateDirectory(support);
    setup.databaseFile = haveSupport ? HistoryDatabase::defaultFileURL(paths) : std::nullopt;
    // No earlier build of this app kept captures in the shared temporary folder, and files other
    // users put there must never be offered for transcription: no legacy capture folder.
    setup.folders = {haveSupport ? std::optional(support) : std::nullopt, paths.bundleIdentifier(),
                     std::nullopt, paths.runtimeDirectory()};
    setup.ioQueue = audioFileQueue_;
    setup.audioFiles = platform_.audioFiles;
    setup.heldRecordings = heldRecordings_;
    setup.defaults = defaults_;
    history_ = std::make_unique<HistoryStore>(std::move(setup));

    // The recovery scan counts from the file queue; the count is made on the main thread while
    // the history and the diagnostic log still exist.
    auto alive = std::make_shared<bool>(true);
    QObject::connect(
        &history_->audioStore(), &AudioFileStore::telemetryCounted, history_.get(),
        [alive, diag = diag_.get()](const QString&) {
            MainQueue::instance().post([alive, diag] {
                if (*alive && diag)
                    diag->count(TelemetryCounter::audioRecoveryUnreadable);
            });
        },
        Qt::DirectConnection);
    // The application is built once the start-up let this copy stay as the only one running.
    history_->audioStore().scheduleLegacyCleanup(true);
    history_->setCleanupClient(client_.get());

    // Comparison transcripts: jobs go to the service's router; results made under a dictation's
    // correlation id come from the rescue code's fetch, looked up when asked since it starts later.
    comparisonNetwork_ = std::make_shared<QNetworkAccessManager>();
    comparison_ = std::make_shared<ShadowCompareService>(
        *comparisonNetwork_, APIClient::routerURLFor(service_.baseUrl), gate_.get());
    history_->setComparisonService(comparison_.get());
    comparisonSource_ = std::make_unique<ServiceComparisonSource>();
    history_->setComparisonSource(comparisonSource_.get());
    history_->configure(settings_.get(), session_.get());
    QObject::connect(history_.get(), &HistoryStore::entryHeld, history_.get(),
                     [this] { announceHeldHistoryEntry(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, history_.get(),
                         [history = history_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 history->applicationDidBecomeActive();
                         });
    }
    // The dictation's temporary capture files come from the recording store while it exists.
    if (recordingFiles_)
        recordingFiles_->setCaptureStore(&history_->audioStore());
    started(QStringLiteral("history"), [this, alive] {
        // What a full disk kept in memory gets its last chance, and otherwise a place the next
        // start finds, before the history goes.
        history_->writeHeldAtQuit();
        *alive = false;
        if (recordingFiles_)
            recordingFiles_->setCaptureStore(nullptr);
        history_.reset();
        comparisonSource_.reset();
        comparison_.reset();
        comparisonNetwork_.reset();
    });
}

} // namespace zv
