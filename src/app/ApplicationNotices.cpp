// The notice list of the application: the reporter, the panel that shows it and the desktop
// notifications it escalates to while the user is away, with the agent items that reach the
// desktop the same way.

#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "app/ApplicationSeams.h"
#include "components/Appearance.h"
#include "components/ScreenGeometry.h"
#include "controller/DictationPipeline.h"
#include "history/HistoryStore.h"
#include "notices/NativeNotificationEscalator.h"
#include "notices/NotificationReporter.h"
#include "stores/SettingsStore.h"
#include "views/notices/NoticeReport.h"
#include "views/notices/NotificationManagerPresenter.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>

namespace zv {

// ---- Start-up ----

void Application::announceRefusedHistory() {
    if (!history_ || !history_->databaseRefusedAsLink() || !noticeReporter_)
        return;
    NotificationEvent event = NoticeReport::makeEvent(
        QObject::tr("Verlauf nicht geöffnet"),
        QObject::tr(
            "Die Verlaufsdatei ist eine symbolische Verknüpfung und wird deshalb nicht geöffnet. Neue "
            "Diktate werden weiter eingefügt; ihre Aufnahmen bleiben zur Wiederherstellung erhalten."),
        NotificationRootCause::historyUnavailable, NotificationSeverity::warning, ZVIcon::warn);
    event.persistence = NotificationUntilAction{};
    noticeReporter_->report(std::move(event), false);
}

void Application::announceHeldHistoryEntry() {
    if (!noticeReporter_)
        return;
    NotificationEvent event = NoticeReport::makeEvent(
        QObject::tr("Diktat nicht gespeichert"),
        QObject::tr(
            "Das Diktat wurde eingefügt, aber nicht vollständig im Verlauf gespeichert, etwa weil der "
            "Datenträger voll ist. ZelvanVoice behält es und trägt es nach, sobald das Speichern wieder "
            "gelingt."),
        NotificationRootCause::historyUnavailable, NotificationSeverity::warning, ZVIcon::warn);
    event.persistence = NotificationUntilAction{};
    noticeReporter_->report(std::move(event), false);
}

void Application::startNotices() {
    noticeEscalator_ = std::make_unique<NativeNotificationEscalator>(platform_.notifications,
                                                                     platform_.workspace.get(), *agentLoop_);

    // The appearance, the displays and the pipeline join the panel's surroundings once they exist.
    noticeSurroundings_ = std::make_unique<LiveNoticePanelSurroundings>(engine_.get(), settings_.get());
    noticePresenter_ = std::make_unique<NotificationManagerPresenter>(*noticeSurroundings_);
    noticeReporter_ = std::make_unique<NotificationReporter>(*noticePresenter_, *noticeEscalator_, true);

    // The views' notices: posted in front once the one-time wiring configured the controller.
    noticeReport_ = std::make_unique<NoticeReport>();
    QObject::connect(noticeReport_.get(), &NoticeReport::posted, noticeReporter_.get(),
                     [reporter = noticeReporter_.get(), this](const NotificationEvent& event) {
                         if (controller_ && controller_->isConfigured())
                             reporter->report(event, true);
                     });

    // Agent items leave the desktop with their items; the loop posts them when it announces them.
    if (agentLoop_) {
        QObject::connect(&agentLoop_->store(), &AgentInboxStore::itemsRemoved, noticeEscalator_.get(),
                         &NativeNotificationEscalator::withdraw);
    }

    started(QStringLiteral("notices"), [this] {
        if (agentLoop_ && noticeEscalator_)
            QObject::disconnect(&agentLoop_->store(), &AgentInboxStore::itemsRemoved, noticeEscalator_.get(),
                                &NativeNotificationEscalator::withdraw);
        noticeReport_.reset();
        noticeReporter_.reset();
        noticePresenter_.reset();
        noticeSurroundings_.reset();
        noticeEscalator_.reset();
    });
}

} // namespace zv
