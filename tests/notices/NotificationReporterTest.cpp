#include "notices/NotificationReporter.h"
#include "foundation/MainQueue.h"
#include "notices/NativeNotificationEscalator.h"
#include "notices/NoticeFixtures.h"
#include "platform/notifications/sim/SimNotifications.h"
#include "support/AgentNotificationGateFake.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zv::test {

using namespace std::chrono_literals;

class NotificationReporterTest : public ::testing::Test {
protected:
    std::shared_ptr<sim::SimNotifications> centre = std::make_shared<sim::SimNotifications>();
    AgentNotificationGateFake agentGate;
    NativeNotificationEscalator escalator{centre, nullptr, agentGate};
    RecordingNoticePanel panel;
    NotificationReporter reporter{panel, escalator, true};

    NotificationEvent reportNew(const QString& title,
                                NotificationSeverity severity = NotificationSeverity::info,
                                NotificationPersistence persistence = NotificationUntilAction{}) {
        // Distinct keys, so that reports never merge.
        static int n = 0;
        NotificationEvent e = notice(title, severity, NotificationRootCause::dictionaryLearned, persistence);
        ++n;
        reporter.report(e);
        return e;
    }
    std::vector<QString> titles(const std::vector<NotificationEvent>& events) const {
        std::vector<QString> out;
        for (const auto& e : events)
            out.push_back(e.title.value_or(QString()));
        return out;
    }
};

TEST_F(NotificationReporterTest, StackShowsOneCardTwoRowsAndTheRestAsOverflow) {
    struct Case {
        int count;
        std::size_t compact;
        std::size_t overflow;
    };
    for (const Case c : {Case{1, 0, 0}, Case{3, 2, 0}, Case{4, 2, 1}, Case{5, 2, 2}}) {
        reporter.clearAll();
        for (int i = 0; i < c.count; ++i) {
            reportNew(QStringLiteral("n%1").arg(i));
            scheduler().advance(1s);
        }
        ASSERT_TRUE(panel.shown);
        EXPECT_EQ(panel.shown->compact.size(), c.compact) << c.count;
        EXPECT_EQ(panel.shown->overflow.size(), c.overflow) << c.count;
        // The newest is in front, then by recency.
        EXPECT_EQ(panel.frontTitle(), QStringLiteral("n%1").arg(c.count - 1));
    }
    EXPECT_EQ(titles(panel.shown->overflow),
              (std::vector<QString>{QStringLiteral("n1"), QStringLiteral("n0")}));
}

TEST_F(NotificationReporterTest, OrderPutsPinnedThenSeverityThenRecency) {
    const NotificationEvent blocking = reportNew(QStringLiteral("blocking"), NotificationSeverity::blocking);
    scheduler().advance(1s);
    reportNew(QStringLiteral("warning"), NotificationSeverity::warning);
    EXPECT_EQ(panel.frontTitle(), QStringLiteral("blocking"));

    // A report with `select` comes ahead of the blocking one.
    NotificationEvent chosen =
        notice(QStringLiteral("chosen"), NotificationSeverity::info, NotificationRootCause::updateCheck);
    reporter.report(chosen, true);
    EXPECT_EQ(panel.frontTitle(), QStringLiteral("chosen"));
    // A click on a row selects it.
    Q_EMIT panel.selectRequested(blocking.id);
    EXPECT_EQ(panel.frontTitle(), QStringLiteral("blocking"));
}

TEST_F(NotificationReporterTest, SameKeyMergesIntoTheFirstEntryButLearnedAndAtRiskStaySeparate) {
    NotificationEvent first = notice(QStringLiteral("Offline"), NotificationSeverity::warning,
                                     NotificationRootCause::offline, NotificationAutoDismiss{6});
    reporter.report(first);
    scheduler().advance(3s);
    NotificationEvent second = notice(QStringLiteral("Noch offline"), NotificationSeverity::error,
                                      NotificationRootCause::offline, NotificationAutoDismiss{6});
    reporter.report(second);
    ASSERT_EQ(reporter.events().size(), 1u);
    EXPECT_EQ(reporter.events()[0].id, first.id);
    EXPECT_EQ(reporter.events()[0].title, QStringLiteral("Noch offline"));
    EXPECT_EQ(reporter.events()[0].severity, NotificationSeverity::error);
    // The timer starts afresh from the full duration.
    EXPECT_DOUBLE_EQ(panel.shown->autoDismissRemaining.value_or(-1), 6.0);
    EXPECT_EQ(reporter.reportRevision(), 2u);

    reporter.clearAll();
    reportNew(QStringLiteral("a"));
    reportNew(QStringLiteral("b"));
    NotificationEvent risk =
        notice(QStringLiteral("r"), NotificationSeverity::warning, NotificationRootCause::insertUnconfirmed);
    risk.dataAtRisk = true;
    reporter.report(risk);
    risk.id = QUuid::createUuid();
    reporter.report(risk);
    EXPECT_EQ(reporter.events().size(), 4u);
    // A supersede does not remove text at risk.
    NotificationEvent superseding = notice(QStringLiteral("s"));
    superseding.supersedes = {risk.id};
    reporter.report(superseding);
    EXPECT_TRUE(reporter.contains(risk.id, NotificationRootCause::insertUnconfirmed));
}

TEST_F(NotificationReporterTest, ReadingTimeRaisesShortDurations) {
    struct Case {
        int characters;
        double seconds;
    };
    for (const Case c : {Case{90, 8}, Case{135, 11}, Case{400, 15}, Case{3, 6}}) {
        reporter.clearAll();
        reporter.report(notice(QString(c.characters, QLatin1Char('a')), NotificationSeverity::info,
                               NotificationRootCause::updateCheck, NotificationAutoDismiss{6}));
        ASSERT_TRUE(panel.shown);
        EXPECT_DOUBLE_EQ(panel.shown->autoDismissRemaining.value_or(-1), c.seconds) << c.characters;
    }
    reporter.clearAll();
    reporter.report(notice(QStringLiteral("bleibt")));
    EXPECT_FALSE(panel.shown->autoDismissRemaining);
    scheduler().advance(60s);
    EXPECT_EQ(reporter.events().size(), 1u);
}

TEST_F(NotificationReporterTest, OnlyTheFrontTimerRunsAndHoverPausesIt) {
    reportNew(QStringLiteral("older"), NotificationSeverity::info, NotificationAutoDismiss{8});
    scheduler().advance(3s);
    // Pushed out of the front with 5 s left.
    reportNew(QStringLiteral("front"), NotificationSeverity::warning, NotificationAutoDismiss{8});
    scheduler().advance(3s);
    // Hovering the front after 3 of 8 s, and leaving later, resumes with 5 s.
    Q_EMIT panel.hoverChanged(panel.shown->expanded.id, true);
    scheduler().advance(30s);
    EXPECT_EQ(reporter.events().size(), 2u);
    Q_EMIT panel.hoverChanged(panel.shown->expanded.id, false);
    scheduler().advance(4900ms);
    EXPECT_EQ(reporter.events().size(), 2u);
    scheduler().advance(100ms);
    ASSERT_EQ(reporter.events().size(), 1u);
    // The older one comes to the front with the 5 s it had left.
    EXPECT_EQ(panel.frontTitle(), QStringLiteral("older"));
    EXPECT_DOUBLE_EQ(panel.shown->autoDismissRemaining.value_or(-1), 5.0);
    scheduler().advance(5s);
    EXPECT_TRUE(reporter.events().empty());
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(scheduler().pendingTimers(), 0u);
}

TEST_F(NotificationReporterTest, MouseAlreadyOverTheNewCardKeepsItsTimerPaused) {
    panel.mouseOverCard = true;
    reportNew(QStringLiteral("under the mouse"), NotificationSeverity::info, NotificationAutoDismiss{6});
    scheduler().advance(60s);
    EXPECT_EQ(reporter.events().size(), 1u);
}

TEST_F(NotificationReporterTest, ActionsRunOneAtATimeAndCloseOnlyOnSuccess) {
    std::function<void(bool)> finishFirst;
    int secondRuns = 0;
    NotificationEvent e = notice(QStringLiteral("mit Knöpfen"), NotificationSeverity::warning,
                                 NotificationRootCause::insertUnconfirmed);
    e.actions.push_back(NotificationAction::make(
        NotificationAction::Kind::insert, NotificationAction::Style::primary, QStringLiteral("Einfügen"),
        [&](std::function<void(bool)> done) { finishFirst = done; }));
    e.actions.push_back(
        NotificationAction::make(NotificationAction::Kind::copy, NotificationAction::Style::secondary,
                                 QStringLiteral("Kopieren"), [&](std::function<void(bool)> done) {
                                     ++secondRuns;
                                     done(true);
                                 }));
    reporter.report(e);
    reportNew(QStringLiteral("other"));
    Q_EMIT panel.selectRequested(e.id);
    Q_EMIT panel.performRequested(panel.shown->expanded, e.actions[0]);
    scheduler().settle();
    ASSERT_TRUE(finishFirst);
    EXPECT_EQ(panel.shown->performingActionID, e.actions[0].id);
    // While it runs: other actions, selections and closes do nothing; its notice stays in front.
    Q_EMIT panel.performRequested(panel.shown->expanded, e.actions[1]);
    Q_EMIT panel.dismissRequested(e.id);
    reportNew(QStringLiteral("newer blocking"), NotificationSeverity::blocking);
    scheduler().settle();
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(panel.frontTitle(), QStringLiteral("mit Knöpfen"));

    finishFirst(false);
    EXPECT_FALSE(panel.shown->performingActionID);
    EXPECT_TRUE(reporter.contains(e.id, NotificationRootCause::insertUnconfirmed));

    Q_EMIT panel.selectRequested(e.id);
    Q_EMIT panel.performRequested(panel.shown->expanded, e.actions[1]);
    scheduler().settle();
    EXPECT_EQ(secondRuns, 1);
    EXPECT_FALSE(reporter.contains(e.id, NotificationRootCause::insertUnconfirmed));
    EXPECT_FALSE(reporter.hasUnconfirmedInsert());
}

TEST_F(NotificationReporterTest, DictationScopeDropsForeignAndLateNoticesButKeepsTextAtRisk) {
    const QUuid first = QUuid::createUuid();
    NotificationEvent progress =
        notice(QStringLiteral("läuft"), NotificationSeverity::info, NotificationRootCause::speechProblem,
               NotificationUntilAction{}, NotificationLifecycle::inProgress);
    progress.dictationID = first;
    reporter.report(progress);
    EXPECT_TRUE(reporter.events().empty());
    EXPECT_EQ(reporter.reportRevision(), 0u);

    // Text at risk is kept even with no dictation running.
    NotificationEvent risk = notice(QStringLiteral("Nicht eingefügt"), NotificationSeverity::warning,
                                    NotificationRootCause::insertUnconfirmed);
    risk.dictationID = first;
    risk.dataAtRisk = true;
    reporter.report(risk);
    EXPECT_TRUE(reporter.hasUnconfirmedInsert());

    reporter.dictationReset(first);
    reporter.report(progress);
    EXPECT_EQ(reporter.events().size(), 2u);
    reporter.dictationEnded(first);
    EXPECT_EQ(reporter.events().size(), 1u);
    // Draining: in-progress notices are dropped, finished ones shown.
    progress.id = QUuid::createUuid();
    reporter.report(progress);
    EXPECT_EQ(reporter.events().size(), 1u);
    NotificationEvent done = progress;
    done.lifecycle = NotificationLifecycle::resolved;
    done.rootCause = NotificationRootCause::dictationCompleted;
    reporter.report(done);
    EXPECT_EQ(reporter.events().size(), 2u);
    // Another dictation's notices are dropped.
    reporter.dictationReset(QUuid::createUuid());
    NotificationEvent foreign = done;
    foreign.id = QUuid::createUuid();
    foreign.rootCause = NotificationRootCause::noSpeechDetected;
    reporter.report(foreign);
    EXPECT_FALSE(reporter.contains(foreign.id, foreign.rootCause));
}

TEST_F(NotificationReporterTest, ConnectionNoticesClearUpToARevision) {
    reporter.report(
        notice(QStringLiteral("offline"), NotificationSeverity::warning, NotificationRootCause::offline));
    reporter.report(
        notice(QStringLiteral("lost"), NotificationSeverity::warning, NotificationRootCause::connectionLost));
    const quint64 mark = reporter.reportRevision();
    reporter.report(
        notice(QStringLiteral("busy"), NotificationSeverity::warning, NotificationRootCause::capacityBusy));
    reporter.clearConnectionNotices(mark);
    EXPECT_EQ(titles(reporter.events()),
              (std::vector<QString>{QStringLiteral("lost"), QStringLiteral("busy")}));
    reporter.clearConnectionNotices();
    EXPECT_EQ(titles(reporter.events()), (std::vector<QString>{QStringLiteral("lost")}));
    reporter.resolveKind(QStringLiteral("connectionLost/generic"));
    EXPECT_TRUE(reporter.events().empty());
    EXPECT_FALSE(panel.shown);
}

TEST_F(NotificationReporterTest, ClearAllTakesBackEveryDesktopNotification) {
    escalator.screenDidLock();
    NotificationEvent waiting = notice(QStringLiteral("wartet"), NotificationSeverity::warning,
                                       NotificationRootCause::insertUnconfirmed, NotificationUntilAction{},
                                       NotificationLifecycle::actionRequired);
    reporter.report(waiting);
    scheduler().settle();
    EXPECT_TRUE(centre->isDelivered(NativeNotificationEscalator::identifier(waiting.id)));
    reporter.clearAll();
    EXPECT_TRUE(centre->delivered.empty());
    EXPECT_FALSE(panel.shown);
}

} // namespace zv::test
