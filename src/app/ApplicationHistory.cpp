#include "app/Application.h"

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "history/HistoryStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QGuiApplication>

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
    setup.defaults = defaults_;
    history_ = std::make_unique<HistoryStore>(std::move(setup));

    // The recovery scan counts from the file queue; the count is made on the main thread while
    // the diagnostic log still exists.
    auto alive = std::make_shared<bool>(true);
    history_->audioStore().countTelemetry = [alive, diag = diag_.get()](const QString&) {
        MainQueue::instance().post([alive, diag] {
            if (*alive && diag)
                diag->count(TelemetryCounter::audioRecoveryUnreadable);
        });
    };
    history_->audioStore().scheduleLegacyCleanup();
    history_->setCleanupClient(client_.get());
    history_->configure(settings_.get(), session_.get());
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, history_.get(),
                         [history = history_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 history->applicationDidBecomeActive();
                         });
    }
    started(QStringLiteral("history"), [this, alive] {
        *alive = false;
        history_.reset();
    });
}

} // namespace zv
