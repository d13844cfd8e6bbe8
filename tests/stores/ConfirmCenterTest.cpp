#include "stores/ConfirmCenter.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ConfirmCenterTest {

ConfirmRequest twoActions(QStringList& ran, const QString& tag) {
    ConfirmRequest r;
    r.title = QStringLiteral("Markierte Diktate löschen?");
    r.cancelLabel = QStringLiteral("Abbrechen");
    r.actions.push_back({.label = QStringLiteral("Behalten"),
                         .handler = [&ran, tag] { ran << tag + QStringLiteral("-keep"); }});
    r.actions.push_back({.label = QStringLiteral("Löschen"),
                         .role = ConfirmRequest::Action::Role::destructive,
                         .handler = [&ran, tag] { ran << tag + QStringLiteral("-delete"); }});
    return r;
}

} // namespace detail_ConfirmCenterTest

TEST(ConfirmCenter, AnswerRunsOneHandlerThenClears_CancelAndReplacementRunNone) {
    using detail_ConfirmCenterTest::twoActions;
    ConfirmCenter center;
    int changes = 0;
    QObject::connect(&center, &ConfirmCenter::requestChanged, [&] { ++changes; });
    QStringList ran;

    const ConfirmRequest first = twoActions(ran, QStringLiteral("first"));
    center.raise(first);
    ASSERT_TRUE(center.request());
    EXPECT_EQ(center.request()->actions[1].role, ConfirmRequest::Action::Role::destructive);

    // A second request replaces the first at once; the first one's actions never run.
    const ConfirmRequest second = twoActions(ran, QStringLiteral("second"));
    center.raise(second);
    EXPECT_EQ(center.request()->id, second.id);
    center.answer(first.id, first.actions[1].id);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(center.request());

    center.answer(second.id, second.actions[1].id);
    EXPECT_EQ(ran, QStringList{QStringLiteral("second-delete")});
    EXPECT_FALSE(center.request());

    center.raise(twoActions(ran, QStringLiteral("third")));
    center.dismiss(center.request()->id);
    EXPECT_FALSE(center.request());
    EXPECT_EQ(ran.size(), 1);
    EXPECT_EQ(changes, 5);
}

TEST(ConfirmCenter, AFollowUpRaisedByAHandlerStaysShown) {
    ConfirmCenter center;
    ConfirmRequest followUp;
    followUp.title = QStringLiteral("Wirklich?");
    ConfirmRequest first;
    first.actions.push_back({.label = QStringLiteral("Weiter"), .handler = [&] { center.raise(followUp); }});
    center.raise(first);
    center.answer(first.id, first.actions[0].id);
    ASSERT_TRUE(center.request());
    EXPECT_EQ(center.request()->id, followUp.id);
}

} // namespace zv::test
