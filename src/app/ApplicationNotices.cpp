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

void Application::startNotices() {
    noticeEscalator_ =
        std::make_unique<NativeNotificationEscalator>(platform_.notifications, platform_.workspace.get());

    NotificationManagerPresenter::Providers providers;
    providers.engine = [this]() -> QQmlEngine* { return engine_.get(); };
    providers.appearanceMode = [this] {
        return appearance_ ? appearance_->storedMode() : QStringLiteral("system");
    };
    providers.position = [settings = QPointer<SettingsStore>(settings_.get())] {
        return settings ? settings->notificationPosition() : NotificationPosition::topRight;
    };
    // Above the live pill (96 high, 26 from the edge) and the cursor badge's reserved space.
    providers.bottomInset = [this] {
        if (!controller_)
            return 0.0;
        const PanelSeam& panels = controller_->seams().panels;
        return std::max(panels.livePillVisible() ? 122.0 : 0.0, panels.cursorPanelReservedHeight());
    };
    // The display under the pointer, from the panels' shared screen source.
    providers.visibleFrame = [this]() -> std::optional<QRectF> {
        if (!screens_)
            return std::nullopt;
        const std::optional<ScreenInfo> screen = screenUnderMouse(screens_->layout());
        return screen ? std::optional(screen->visibleFrame) : std::nullopt;
    };
    providers.windowTopLeft = [this](QPointF origin, QSizeF size) {
        return screens_ ? screens_->windowTopLeft(origin, size) : origin;
    };
    providers.mouse = [this]() -> std::optional<QPointF> {
        if (!screens_)
            return std::nullopt;
        return screens_->layout().mouse;
    };
    noticePresenter_ = std::make_unique<NotificationManagerPresenter>(std::move(providers));
    noticeReporter_ = std::make_unique<NotificationReporter>(*noticePresenter_, *noticeEscalator_, true);

    // The views' notices: posted in front once the one-time wiring configured the controller.
    noticeReport_ = std::make_unique<NoticeReport>();
    noticeReport_->post = [reporter = QPointer<NotificationReporter>(noticeReporter_.get()),
                           this](const NotificationEvent& event) {
        if (controller_ && controller_->isConfigured() && reporter)
            reporter->report(event, true);
    };

    // Agent items leave the desktop with their items; the loop posts them when it announces them.
    if (agentLoop_) {
        const QPointer<AgentLoopManager> loop(agentLoop_.get());
        NativeNotificationEscalator* escalator = noticeEscalator_.get();
        escalator->agentIsMuted = [loop] { return loop && loop->store().pausiert(); };
        escalator->agentItemStillValid = [loop](QUuid id) {
            if (!loop || !loop->eingangAktiv())
                return false;
            const std::optional<AgentInboxItem> item = loop->store().element(id);
            return item && !loop->store().istStumm(*item);
        };
        QObject::connect(agentLoop_.get(), &AgentLoopManager::elementeEntferntMeldung, escalator,
                         &NativeNotificationEscalator::withdraw);
    }

    started(QStringLiteral("notices"), [this] {
        if (agentLoop_ && noticeEscalator_)
            QObject::disconnect(agentLoop_.get(), &AgentLoopManager::elementeEntferntMeldung,
                                noticeEscalator_.get(), &NativeNotificationEscalator::withdraw);
        noticeReport_.reset();
        noticeReporter_.reset();
        noticePresenter_.reset();
        noticeEscalator_.reset();
    });
}

} // namespace zv
