#include "notices/NativeNotificationEscalator.h"
#include "foundation/MainQueue.h"
#include "notices/AgentNotice.h"
#include "notices/NoticeFixtures.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/notifications/sim/SimNotifications.h"
#include "support/AgentNotificationGateFake.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

class NativeNotificationEscalatorTest : public ::testing::Test {
protected:
    std::shared_ptr<sim::SimNotifications> centre = std::make_shared<sim::SimNotifications>();
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>();
    AgentNotificationGateFake agentGate;
    NativeNotificationEscalator escalator{centre, desktop.get(), agentGate};

    static NotificationEvent waiting() {
        return notice(QStringLiteral("Nicht eingefügt"), NotificationSeverity::warning,
                      NotificationRootCause::insertUnconfirmed, NotificationUntilAction{},
                      NotificationLifecycle::actionRequired);
    }
    int postsOf(const QUuid& id) const {
        return int(
            std::count_if(centre->added.begin(), centre->added.end(), [&](const NotificationRequest& r) {
                return r.identifier == NativeNotificationEscalator::identifier(id);
            }));
    }
    static AgentInboxItem item(AgentEventKind kind, const QString& adapter) {
        AgentInboxItem i;
        i.id = QUuid::createUuid();
        i.eventKind = kind;
        i.adapter = adapter;
        i.displayName = QStringLiteral("zelvan-voice");
        return i;
    }
};

TEST_F(NativeNotificationEscalatorTest, NoticesArePostedOnceWhenTheUserGoesAway) {
    const NotificationEvent e = waiting();
    escalator.consider(e);
    scheduler().settle();
    EXPECT_TRUE(centre->added.empty());
    EXPECT_EQ(centre->authorizationRequests, 1);

    // Displays asleep, then the screen locks: only the first signal posts.
    Q_EMIT desktop->screensDidSleep();
    scheduler().settle();
    Q_EMIT desktop->screenLocked();
    scheduler().settle();
    EXPECT_EQ(postsOf(e.id), 1);
    const NotificationRequest& posted = centre->added.back();
    EXPECT_EQ(posted.title, QStringLiteral("Ein Diktat braucht deine Aufmerksamkeit"));
    EXPECT_EQ(posted.category, QStringLiteral("dictation"));
    EXPECT_EQ(posted.identifier, e.id.toString(QUuid::WithoutBraces).toUpper());

    // An update while away posts nothing new; coming back leaves it until the notice goes.
    escalator.consider(e);
    Q_EMIT desktop->screenUnlocked();
    Q_EMIT desktop->screensDidWake();
    scheduler().settle();
    EXPECT_EQ(postsOf(e.id), 1);
    EXPECT_TRUE(centre->isDelivered(posted.identifier));
    escalator.retract(e.id);
    EXPECT_FALSE(centre->isDelivered(posted.identifier));

    // Posted once, retracted, reported again while away: not posted again until everything clears.
    Q_EMIT desktop->screenLocked();
    escalator.consider(e);
    scheduler().settle();
    EXPECT_EQ(postsOf(e.id), 1);
    escalator.retractAll();
    escalator.consider(e);
    scheduler().settle();
    EXPECT_EQ(postsOf(e.id), 2);
    // Later notices do not ask for permission again.
    EXPECT_EQ(centre->authorizationRequests, 1);
}

TEST_F(NativeNotificationEscalatorTest, OnlyNoticesThatWaitForTheUserQualify) {
    Q_EMIT desktop->screenLocked();
    NotificationEvent fading = waiting();
    fading.persistence = NotificationAutoDismiss{6};
    NotificationEvent info =
        notice(QStringLiteral("info"), NotificationSeverity::info, NotificationRootCause::dictationCompleted,
               NotificationUntilAction{}, NotificationLifecycle::resolved);
    NotificationEvent blocking = info;
    blocking.id = QUuid::createUuid();
    blocking.severity = NotificationSeverity::blocking;
    for (const auto& e : {fading, info, blocking})
        escalator.consider(e);
    scheduler().settle();
    ASSERT_EQ(centre->added.size(), 1u);
    EXPECT_EQ(postsOf(blocking.id), 1);

    // A notice that stops qualifying is taken back.
    NotificationEvent again = waiting();
    Q_EMIT desktop->screenUnlocked();
    escalator.consider(again);
    EXPECT_TRUE(escalator.openEligible().contains(again.id));
    again.persistence = NotificationAutoDismiss{6};
    escalator.consider(again);
    EXPECT_FALSE(escalator.openEligible().contains(again.id));
}

TEST_F(NativeNotificationEscalatorTest, RetractOrReturnDuringTheCheckWins) {
    Q_EMIT desktop->screenLocked();
    const NotificationEvent gone = waiting();
    escalator.consider(gone);
    // Retracted while its permission check runs: nothing is posted.
    escalator.retract(gone.id);
    scheduler().settle();
    EXPECT_EQ(postsOf(gone.id), 0);
    EXPECT_TRUE(escalator.inFlight().isEmpty());

    // Posted, but the user came back before the post completed: it is removed at once.
    const NotificationEvent late = waiting();
    escalator.consider(late);
    MainQueue::instance().async([this] { Q_EMIT desktop->screenUnlocked(); });
    scheduler().settle();
    EXPECT_EQ(postsOf(late.id), 1);
    EXPECT_FALSE(centre->isDelivered(NativeNotificationEscalator::identifier(late.id)));
    EXPECT_FALSE(escalator.escalated().contains(late.id));
}

TEST_F(NativeNotificationEscalatorTest, DeniedPermissionPostsNothingAndKeepsTheNoticeInFlight) {
    centre->status = NotificationAuthorization::denied;
    Q_EMIT desktop->screenLocked();
    const NotificationEvent e = waiting();
    escalator.consider(e);
    scheduler().settle();
    EXPECT_TRUE(centre->added.empty());
    EXPECT_TRUE(escalator.inFlight().contains(e.id));
    escalator.retract(e.id);
    EXPECT_TRUE(escalator.inFlight().isEmpty());
}

TEST_F(NativeNotificationEscalatorTest, AgentItemsAreTitledByKindAndTool) {
    struct Case {
        AgentEventKind kind;
        const char* adapter;
        const char* title;
    };
    for (const Case c : {Case{AgentEventKind::permission, "codex", "Freigabe nötig · Codex"},
                         Case{AgentEventKind::question, "grok", "Antwort nötig · Grok"},
                         Case{AgentEventKind::turnCompleted, "claude_code", "Fertig · Claude Code"},
                         Case{AgentEventKind::turnFailed, "Codex", "Fehlgeschlagen · Claude Code"},
                         Case{AgentEventKind::unknown, "grok", "Meldung · Grok"}})
        EXPECT_EQ(agentNotificationTitle(c.kind, QString::fromLatin1(c.adapter)), QString::fromUtf8(c.title));

    AgentInboxItem i = item(AgentEventKind::permission, QStringLiteral("codex"));
    EXPECT_EQ(agentNotificationRequest(i, std::nullopt).subtitle, QStringLiteral("zelvan-voice"));
    i.titel = QStringLiteral("Bash ausführen");
    EXPECT_EQ(agentNotificationRequest(i, std::nullopt).subtitle, QStringLiteral("Bash ausführen"));
    const NotificationRequest r = agentNotificationRequest(i, QStringLiteral("Vom Aufrufer"));
    EXPECT_EQ(r.subtitle, QStringLiteral("Vom Aufrufer"));
    EXPECT_EQ(r.body, QStringLiteral("Details im Panel"));
    EXPECT_EQ(r.category, QStringLiteral("agent"));
    EXPECT_EQ(r.userInfo.value(QStringLiteral("agentItemId")).toString(),
              NativeNotificationEscalator::identifier(i.id));
}

TEST_F(NativeNotificationEscalatorTest, AgentItemsArePostedWhileValidAndNotMuted) {
    const AgentInboxItem i = item(AgentEventKind::permission, QStringLiteral("codex"));
    // Without the validity question nothing is posted.
    notifyAgentItem(escalator, i);
    scheduler().settle();
    EXPECT_TRUE(centre->added.empty());

    bool muted = true;
    agentGate.muted = [&] { return muted; };
    agentGate.stillValid = [&](QUuid id) { return id == i.id; };
    notifyAgentItem(escalator, i);
    scheduler().settle();
    EXPECT_TRUE(centre->added.empty());
    EXPECT_FALSE(escalator.presentsWhileFrontmost(QStringLiteral("agent")));

    muted = false;
    notifyAgentItem(escalator, i);
    scheduler().settle();
    ASSERT_EQ(centre->added.size(), 1u);
    EXPECT_EQ(centre->added[0].title, QStringLiteral("Freigabe nötig · Codex"));
    // The user's presence plays no part; a notice notification in front shows only while away.
    EXPECT_TRUE(escalator.presentsWhileFrontmost(QStringLiteral("agent")));
    EXPECT_FALSE(escalator.presentsWhileFrontmost(QStringLiteral("dictation")));

    escalator.withdraw({});
    EXPECT_EQ(centre->delivered.size(), 1u);
    escalator.withdraw({i.id});
    EXPECT_TRUE(centre->delivered.empty());
}

// While this program is the front application, the centre shows what the escalator presents
// in front: agent items unless muted, notice notifications only while the user is away.
TEST_F(NativeNotificationEscalatorTest, TheCentreShowsOnlyWhatThisProgramPresentsInFront) {
    desktop->addApplication(desktop->ownPid(), QStringLiteral("zelvan-voice"));
    desktop->addApplication(42, QStringLiteral("editor"));
    ASSERT_TRUE(centre->presenter());
    bool muted = true;
    agentGate.muted = [&] { return muted; };
    const NotificationRequest agent =
        agentNotificationRequest(item(AgentEventKind::question, QStringLiteral("grok")), {});
    const NotificationRequest notice = NativeNotificationEscalator::noticeRequest(QUuid::createUuid());
    struct Case {
        std::int64_t front;
        bool muted, away;
        bool agentShown, noticeShown;
    };
    for (const Case c : {Case{42, true, false, true, true}, Case{1, true, false, false, false},
                         Case{1, false, false, true, false}, Case{1, false, true, true, true}}) {
        desktop->setFrontmost(c.front);
        muted = c.muted;
        if (c.away)
            Q_EMIT desktop->screenLocked();
        EXPECT_EQ(centre->presenter()->presents(agent), c.agentShown) << c.front << c.muted << c.away;
        EXPECT_EQ(centre->presenter()->presents(notice), c.noticeShown) << c.front << c.muted << c.away;
    }

    // A request kept off the screen counts as added but is not shown.
    Q_EMIT desktop->screenUnlocked();
    muted = true;
    centre->add(agent, {});
    EXPECT_EQ(centre->added.size(), 1u);
    EXPECT_TRUE(centre->delivered.empty());
}

TEST_F(NativeNotificationEscalatorTest, ClicksOpenTheirTargetOrWaitForIt) {
    const QUuid agentItem = QUuid::createUuid();
    centre->click(QStringLiteral("X"),
                  {{QStringLiteral("agentItemId"), NativeNotificationEscalator::identifier(agentItem)}});
    centre->click(QStringLiteral("Y"));
    // Malformed agent ids count as notice clicks.
    centre->click(QStringLiteral("Z"), {{QStringLiteral("agentItemId"), QStringLiteral("kein-uuid")}});

    std::vector<QUuid> opened;
    QObject::connect(&escalator, &NativeNotificationEscalator::agentItemOpenRequested, &escalator,
                     [&](QUuid id) { opened.push_back(id); });
    escalator.deliverAgentItemClicks();
    if (const auto waiting = escalator.takePendingAgentItem())
        opened.push_back(*waiting);
    EXPECT_EQ(opened, std::vector<QUuid>{agentItem});
    EXPECT_FALSE(escalator.takePendingAgentItem());
    int opens = 0;
    QObject::connect(&escalator, &NativeNotificationEscalator::openRequested, &escalator, [&] { ++opens; });
    escalator.deliverNoticeClicks();
    EXPECT_TRUE(escalator.takePendingOpen());
    EXPECT_FALSE(escalator.takePendingOpen());

    centre->click(QStringLiteral("Y"));
    EXPECT_EQ(opens, 1);
    centre->click(QStringLiteral("X"), {{QStringLiteral("agentItemId"), 42}});
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace zv::test
