#include "models/Notification.h"

#include "platform/pasteboard/sim/SimPasteboard.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::detail_NotificationTest {

using namespace Qt::StringLiterals;
using Action = NotificationAction;

// Runs a perform routine to its answer on the main thread.
std::optional<bool> run(const Action::Perform& perform) {
    std::optional<bool> result;
    perform([&result](bool ok) { result = ok; });
    test::scheduler().settle();
    return result;
}

TEST(NotificationModel, RawValues) {
    EXPECT_EQ(toRaw(NotificationRootCause::offline), u"offline"_s);
    EXPECT_EQ(toRaw(NotificationRootCause::updateCheck), u"updateCheck"_s);
    EXPECT_EQ(fromRaw<NotificationRootCause>(u"crashRecoveryTooLong"),
              NotificationRootCause::crashRecoveryTooLong);
    EXPECT_FALSE(fromRaw<NotificationRootCause>(u"Offline"));
    EXPECT_EQ(fromRaw<NotificationKind>(u"accessibility"), NotificationKind::accessibility);
    EXPECT_EQ(notificationSeverityFromRaw(3), NotificationSeverity::blocking);
    EXPECT_FALSE(notificationSeverityFromRaw(4));
    EXPECT_FALSE(notificationSeverityFromRaw(-1));
    EXPECT_LT(NotificationSeverity::warning, NotificationSeverity::error);

    EXPECT_EQ(NotificationPersistence(NotificationAutoDismiss{8}),
              NotificationPersistence(NotificationAutoDismiss{8.0}));
    EXPECT_NE(NotificationPersistence(NotificationAutoDismiss{8}),
              NotificationPersistence(NotificationUntilAction{}));
    EXPECT_EQ(NotificationPersistence(NotificationUntilAction{}),
              NotificationPersistence(NotificationUntilAction{}));
}

TEST(NotificationModel, ReadingTime) {
    const auto someAction = Action::make(Action::Kind::retry, Action::Style::primary, u"Nochmal"_s, {});
    struct Case {
        const char* name;
        std::optional<QString> title, detail;
        NotificationPayload payload;
        bool withAction;
        double seconds;
    };
    const std::vector<Case> cases{
        {"empty", {}, {}, NotificationNoPayload{}, false, 4.0},
        {"empty with action", {}, {}, NotificationNoPayload{}, true, 5.0},
        {"40-character title", QString(40, u'x'), {}, NotificationNoPayload{}, false, 40.0 / 15 + 2},
        {"195 characters", QString(100, u'x'), QString(95, u'y'), NotificationNoPayload{}, false, 15.0},
        {"150 characters with action", QString(150, u'x'), {}, NotificationNoPayload{}, true, 15.0},
        {"body text counts", {}, {}, NotificationBodyText{QString(30, u'x')}, false, 4.0},
        {"body text counts more", u"T"_s, {}, NotificationBodyText{QString(44, u'x')}, false, 5.0},
        {"history reference adds nothing",
         {},
         {},
         NotificationHistoryReference{QUuid::createUuid()},
         false,
         4.0},
        // 45 user-perceived characters in 90 code units
        {"graphemes", u"a\u0308"_s.repeated(45), {}, NotificationNoPayload{}, false, 5.0},
    };
    for (const auto& c : cases) {
        NotificationEvent event;
        event.title = c.title;
        event.detail = c.detail;
        event.payload = c.payload;
        if (c.withAction)
            event.actions = {someAction};
        EXPECT_DOUBLE_EQ(event.readingTime(), c.seconds) << c.name;
    }
}

TEST(NotificationModel, Adapters) {
    int calls = 0;
    EXPECT_EQ(run(Action::performing([&] {
                  ++calls;
                  return false;
              })),
              false);
    EXPECT_EQ(run(Action::performingVoid([&] { ++calls; })), true);
    std::function<void(bool)> pending;
    const auto async =
        Action::performingAsync([&](std::function<void(bool)> done) { pending = std::move(done); });
    std::optional<bool> result;
    async([&](bool ok) { result = ok; });
    test::scheduler().settle();
    EXPECT_FALSE(result); // awaits the routine's answer
    ASSERT_TRUE(pending);
    pending(true);
    EXPECT_EQ(result, true);
    EXPECT_EQ(calls, 2);

    int opened = 0;
    EXPECT_EQ(run(Action::openAccessibilitySettings([&] { ++opened; })), false);
    EXPECT_EQ(run(Action::openMicrophoneSettings([&] { ++opened; })), false);
    EXPECT_EQ(opened, 2);
}

TEST(NotificationModel, InsertAndCopy) {
    auto board = std::make_shared<sim::SimPasteboard>();
    board->externalWrite(u"vorher"_s);
    const qint64 before = board->changeCount();
    int inserted = 0;
    const auto actions = Action::insertAndCopy(
        u""_s,
        [&](std::function<void(bool)> done) {
            ++inserted;
            done(false);
        },
        board);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].kind, Action::Kind::insert);
    EXPECT_EQ(actions[0].style, Action::Style::primary);
    EXPECT_EQ(actions[0].label, u"Einfügen"_s);
    EXPECT_EQ(actions[1].kind, Action::Kind::copy);
    EXPECT_EQ(actions[1].style, Action::Style::secondary);
    EXPECT_EQ(actions[1].label, u"Kopieren"_s);
    EXPECT_NE(actions[0].id, actions[1].id);

    EXPECT_EQ(run(actions[0].perform), false); // the insert routine's answer is passed on
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(board->string(), u"vorher"_s);

    // Copying replaces what was there and succeeds even for an empty text.
    EXPECT_EQ(run(actions[1].perform), true);
    EXPECT_EQ(board->string(), u""_s);
    EXPECT_GT(board->changeCount(), before);

    // A pasteboard that is gone is no success.
    const auto orphaned = Action::insertAndCopy(u"x"_s, {}, std::make_shared<sim::SimPasteboard>());
    EXPECT_EQ(run(orphaned[1].perform), false);
}

TEST(NotificationModel, PreparedNotices) {
    const QUuid record = QUuid::createUuid();
    int feedback = 0, notNow = 0, history = 0;

    const auto prompt = NotificationEvent::feedbackPrompt(
        [&] {
            ++feedback;
            return false;
        },
        [&] { ++notNow; });
    EXPECT_FALSE(prompt.id.isNull());
    EXPECT_EQ(prompt.rootCause, NotificationRootCause::feedbackPrompt);
    EXPECT_EQ(prompt.severity, NotificationSeverity::info);
    EXPECT_EQ(prompt.lifecycle, NotificationLifecycle::resolved);
    EXPECT_EQ(prompt.persistence, NotificationPersistence(NotificationAutoDismiss{20}));
    EXPECT_EQ(prompt.payload, NotificationPayload(NotificationNoPayload{}));
    EXPECT_EQ(prompt.surface, NotificationSurface::manager);
    EXPECT_EQ(prompt.iconName, ZVIcon::mail);
    EXPECT_EQ(prompt.title, u"Das hat mehrmals nicht geklappt"_s);
    EXPECT_EQ(prompt.detail, u"Sag uns kurz, was passiert ist."_s);
    ASSERT_EQ(prompt.actions.size(), 2u);
    EXPECT_EQ(prompt.actions[0].label, u"Rückmeldung geben"_s);
    EXPECT_EQ(prompt.actions[1].label, u"Nicht jetzt"_s);
    EXPECT_EQ(prompt.actions[1].kind, Action::Kind::notNow);
    EXPECT_EQ(run(prompt.actions[0].perform), false);
    EXPECT_EQ(run(prompt.actions[1].perform), true);
    EXPECT_EQ(feedback, 1);
    EXPECT_EQ(notNow, 1);

    const auto rescue = NotificationEvent::rescueFailed(record, [&] { ++history; });
    EXPECT_EQ(rescue.id, record);
    EXPECT_EQ(rescue.payload, NotificationPayload(NotificationHistoryReference{record}));
    EXPECT_EQ(rescue.severity, NotificationSeverity::warning);
    EXPECT_EQ(rescue.lifecycle, NotificationLifecycle::actionRequired);
    EXPECT_EQ(rescue.persistence, NotificationPersistence(NotificationAutoDismiss{8}));
    EXPECT_TRUE(rescue.dataAtRisk);
    EXPECT_EQ(rescue.historyTarget, NotificationHistoryTarget::selectiveList);
    EXPECT_EQ(rescue.iconName, ZVIcon::wifiOff);
    EXPECT_EQ(rescue.title, u"Diktat unterbrochen"_s);
    EXPECT_EQ(rescue.detail, u"Die Aufnahme ist gesichert."_s);
    EXPECT_FALSE(rescue.dictationID);
    EXPECT_TRUE(rescue.supersedes.empty());
    ASSERT_EQ(rescue.actions.size(), 1u);
    EXPECT_EQ(rescue.actions[0].kind, Action::Kind::openHistory);
    EXPECT_EQ(rescue.actions[0].label, u"Verlauf öffnen"_s);
    EXPECT_EQ(run(rescue.actions[0].perform), true);
    EXPECT_EQ(history, 1);

    const auto follows = NotificationEvent::partialInserted(record, true, [&] { ++history; });
    EXPECT_EQ(follows.rootCause, NotificationRootCause::partialInserted);
    EXPECT_EQ(follows.title, u"Verbindung unterbrochen"_s);
    EXPECT_EQ(
        follows.detail,
        u"Der Anfang deines Diktats steht im Feld. Der Rest folgt, sobald die Verbindung wieder da ist."_s);
    EXPECT_TRUE(follows.actions.empty());
    const auto inHistory = NotificationEvent::partialInserted(record, false, [&] { ++history; });
    EXPECT_EQ(inHistory.detail,
              u"Der Anfang deines Diktats steht im Feld. Den Rest holst du im Verlauf nach."_s);
    ASSERT_EQ(inHistory.actions.size(), 1u);
    EXPECT_EQ(inHistory.actions[0].kind, Action::Kind::openHistory);
    EXPECT_EQ(inHistory.id, record);
}

} // namespace zv::detail_NotificationTest
