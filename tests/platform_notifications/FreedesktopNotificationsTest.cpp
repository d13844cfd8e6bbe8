#include "platform_notifications/FreedesktopNotificationsTest.h"

#include "notices/AgentNotice.h"
#include "notices/NativeNotificationEscalator.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/notifications/linux/FreedesktopNotifications.h"
#include "support/AgentNotificationGateFake.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace zv::test {

class FreedesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("ZV_PRIVATE_SESSION_BUS") != "1" || !QDBusConnection::sessionBus().isConnected()) {
            if (qgetenv("CI") == "true")
                FAIL() << "no private session bus (dbus-run-session) although CI=true";
            GTEST_SKIP() << "needs a private session bus: run through with-session-bus.sh";
        }
    }
    void TearDown() override {
        if (serviceUp) {
            serviceBus().unregisterService(QString::fromLatin1(FreedesktopNotifications::kService));
            serviceBus().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
    }
    static QDBusConnection serviceBus() {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zv-test-service"));
    }
    void startService() {
        QDBusConnection bus = serviceBus();
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QString::fromLatin1(FreedesktopNotifications::kService)));
        serviceUp = true;
    }
    static void click(QDBusConnection bus, uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        bus.send(signal);
    }
    NotificationAuthorization status(Notifications& n) {
        std::optional<NotificationAuthorization> answer;
        n.authorizationStatus([&](NotificationAuthorization a) { answer = a; });
        EXPECT_TRUE(scheduler().pumpUntil([&] {
            scheduler().settle();
            return answer.has_value();
        }));
        return answer.value_or(NotificationAuthorization::notDetermined);
    }

    FakeNotificationService service;
    bool serviceUp = false;
};

TEST_F(FreedesktopNotificationsTest, PostingIsAllowedWhileTheServiceNameHasAnOwner) {
    auto notifications = std::make_shared<FreedesktopNotifications>(QDBusConnection::sessionBus());
    EXPECT_EQ(status(*notifications), NotificationAuthorization::denied);
    startService();
    EXPECT_EQ(status(*notifications), NotificationAuthorization::authorized);
}

TEST_F(FreedesktopNotificationsTest, ANotificationKeptOffTheScreenNeverReachesTheService) {
    startService();
    auto notifications = std::make_shared<FreedesktopNotifications>(QDBusConnection::sessionBus());
    struct AgentOnly final : NotificationPresenter {
        bool presents(const NotificationRequest& r) const override {
            return r.category == QLatin1String("agent");
        }
    } agentOnly;
    notifications->setPresenter(&agentOnly);
    std::vector<bool> outcomes;
    NotificationRequest kept;
    kept.identifier = QStringLiteral("A");
    kept.title = QStringLiteral("kept");
    kept.category = QStringLiteral("dictation");
    notifications->add(kept, [&](bool ok) { outcomes.push_back(ok); });
    NotificationRequest shown = kept;
    shown.identifier = QStringLiteral("B");
    shown.title = QStringLiteral("shown");
    shown.category = QStringLiteral("agent");
    notifications->add(shown, [&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return outcomes.size() == 2;
    }));
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
    ASSERT_EQ(service.notes.size(), 1u);
    EXPECT_EQ(service.notes[0].summary, QStringLiteral("shown"));
}

TEST_F(FreedesktopNotificationsTest, EscalationPostsOnLockRetractsAndIgnoresForeignClicks) {
    startService();
    auto notifications = std::make_shared<FreedesktopNotifications>(QDBusConnection::sessionBus());
    auto desktop = std::make_shared<sim::SimDesktop>();
    AgentNotificationGateFake agentGate;
    NativeNotificationEscalator escalator(notifications, desktop.get(), agentGate);

    NotificationEvent waiting = NotificationEvent::make(
        NotificationRootCause::insertUnconfirmed, NotificationSeverity::warning,
        NotificationLifecycle::actionRequired, NotificationUntilAction{}, ZVIcon::info, QStringLiteral("x"));
    escalator.consider(waiting);
    // Present: nothing reaches the service; the lock posts it once.
    EXPECT_EQ(status(*notifications), NotificationAuthorization::authorized);
    EXPECT_TRUE(service.notes.empty());
    Q_EMIT desktop->screenLocked();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return escalator.escalated().contains(waiting.id);
    }));
    ASSERT_EQ(service.notes.size(), 1u);
    EXPECT_EQ(service.notes[0].summary, QStringLiteral("Ein Diktat braucht deine Aufmerksamkeit"));
    Q_EMIT desktop->screensDidSleep();
    escalator.consider(waiting);
    scheduler().settle();

    // An agent item: its title, and its subtitle sent with the markup escaped.
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = AgentEventKind::permission;
    item.adapter = QStringLiteral("codex");
    item.displayName = QStringLiteral("<b>fett</b> & <img src=x>");
    agentGate.stillValid = [](QUuid) { return true; };
    notifyAgentItem(escalator, item);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return service.notes.size() == 2;
    }));
    EXPECT_EQ(service.notes[1].summary, QStringLiteral("Freigabe nötig · Codex"));
    EXPECT_EQ(service.notes[1].body,
              QStringLiteral("&lt;b&gt;fett&lt;/b&gt; &amp; &lt;img src=x&gt;\nDetails im Panel"));

    // A click from another connection on the bus is ignored; the service's own counts.
    std::vector<QUuid> opened;
    QObject::connect(&escalator, &NativeNotificationEscalator::agentItemOpenRequested, &escalator,
                     [&](QUuid id) { opened.push_back(id); });
    escalator.deliverAgentItemClicks();
    QDBusConnection rogue =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zv-test-rogue"));
    click(rogue, service.notes[1].id);
    rogue.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    click(serviceBus(), service.notes[1].id);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUuid>{item.id});
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-test-rogue"));

    // Retracting the notice closes its notification.
    escalator.retract(waiting.id);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !service.closed.empty(); }));
    EXPECT_EQ(service.closed, std::vector<uint>{service.notes[0].id});
}

} // namespace zv::test
