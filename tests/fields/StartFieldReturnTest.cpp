#include "FieldFixture.h"

#include "fields/StartFieldReturn.h"

namespace zv::test {

namespace detail_StartFieldReturnTest {
Task<> perform(StartFieldReturn* r, bool readBaseline, std::optional<bool>* out) {
    auto pending = r->perform(readBaseline);
    *out = co_await std::move(pending);
}
Task<> confirm(StartFieldReturn* r, QString prefix, QString rest, std::optional<std::pair<bool, bool>>* out) {
    auto pending = r->confirmDelivery(prefix, rest);
    *out = co_await std::move(pending);
}
} // namespace detail_StartFieldReturnTest

class StartFieldReturnTest : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        desktop->setSelection(field, 5, 0);
        auto target = captureInsertionTarget(*fx, std::nullopt);
        ASSERT_TRUE(target);
        auto binding = captureStartFieldBinding(*fx, *target);
        ASSERT_TRUE(binding);
        ret = StartFieldReturn::fromTarget(*fx, *target, *binding);
        ASSERT_TRUE(ret);
        // The user went to another application meanwhile.
        desktop->addApplication(200, QStringLiteral("org.example.Notes"));
        other = desktop->addTextField(desktop->addWindow(200));
        desktop->focus(other);
    }
    std::optional<bool> run(bool readBaseline = false) {
        std::optional<bool> done;
        scope.start(detail_StartFieldReturnTest::perform(ret.get(), readBaseline, &done));
        for (int i = 0; i < 60 && !done; ++i)
            scheduler().advance(std::chrono::milliseconds(50));
        return done;
    }

    TaskScope scope;
    std::unique_ptr<StartFieldReturn> ret;
    sim::SimDesktop::Id other = 0;
};

TEST_F(StartFieldReturnTest, ReturnsToTheStartFieldAndProvesIt) {
    EXPECT_FALSE(ret->check());
    EXPECT_EQ(ret->lastCheck(), StartFieldCheck::notFrontmost);
    EXPECT_EQ(run(true), true);
    EXPECT_EQ(ret->stage(), StartFieldReturn::Stage::baseline);
    EXPECT_EQ(ret->lastCheck(), StartFieldCheck::ok);
    EXPECT_EQ(desktop->frontmostPid(), 100);
    ASSERT_TRUE(ret->restoreBaseline());
    EXPECT_EQ(ret->restoreBaseline()->value, QStringLiteral("Hello"));
    EXPECT_TRUE(ret->check());
}

TEST_F(StartFieldReturnTest, ConfirmsBothPartsOfADelivery) {
    ASSERT_EQ(run(true), true);
    std::optional<std::pair<bool, bool>> got;
    // Nothing was delivered before the return: the first flag holds without a comparison.
    desktop->setValue(field, QStringLiteral("Hello world"));
    scope.start(detail_StartFieldReturnTest::confirm(ret.get(), QStringLiteral("  "),
                                                     QStringLiteral(" world"), &got));
    scheduler().settle();
    EXPECT_EQ(got, (std::pair{true, true}));
    // A prefix that never reached the start value, and a rest that does not show.
    got.reset();
    scope.start(detail_StartFieldReturnTest::confirm(ret.get(), QStringLiteral("Hi"),
                                                     QStringLiteral(" there"), &got));
    for (int i = 0; i < 10 && !got; ++i)
        scheduler().advance(std::chrono::milliseconds(150));
    EXPECT_EQ(got, (std::pair{false, false}));
}

TEST_F(StartFieldReturnTest, FocusElsewhereInTheApplicationIsNotOverridden) {
    const auto sibling = desktop->addTextField(window);
    desktop->setFocusedElement(100, sibling);
    desktop->clearCalls();
    EXPECT_EQ(run(), false);
    EXPECT_EQ(ret->lastCheck(), StartFieldCheck::focusElsewhere);
    EXPECT_EQ(ret->stage(), StartFieldReturn::Stage::lastFocus);
    EXPECT_FALSE(desktop->calls().contains(QStringLiteral("set AXFocused")));
}

TEST_F(StartFieldReturnTest, GivesUpWhenTheApplicationWillNotComeForward) {
    desktop->setWriteError(app, QStringLiteral("AXFrontmost"), ax::kCannotComplete);
    desktop->setActivationRefused(true);
    EXPECT_EQ(run(), false);
    EXPECT_EQ(ret->lastCheck(), StartFieldCheck::notFrontmost);
    EXPECT_EQ(ret->stage(), StartFieldReturn::Stage::activate);
}

TEST_F(StartFieldReturnTest, ALockedScreenInterrupts) {
    int calls = 0;
    QObject::connect(ret.get(), &StartFieldReturn::interrupted, [&] { ++calls; });
    desktop->setWriteError(app, QStringLiteral("AXFrontmost"), ax::kCannotComplete);
    std::optional<bool> done;
    scope.start(detail_StartFieldReturnTest::perform(ret.get(), false, &done));
    scheduler().advance(std::chrono::milliseconds(100));
    Q_EMIT desktop->screenLocked();
    scheduler().settle();
    EXPECT_EQ(calls, 1);
    scheduler().advance(std::chrono::milliseconds(100));
    EXPECT_EQ(done, false);
    EXPECT_EQ(ret->lastCheck(), StartFieldCheck::interrupted);
    Q_EMIT desktop->screenLocked();
    scheduler().settle();
    EXPECT_EQ(calls, 2);
}

// The return to an anchored field brings its application forward and puts the focus back into
// the field, though another field of the application had it.
TEST_F(StartFieldReturnTest, AnAnchoredReturnPutsTheFocusBackIntoTheField) {
    auto anchored = StartFieldReturn::fromAnchor(*fx, running(), el(field), *capturePage(*fx, el(field)),
                                                 std::make_shared<AnchorInvalidation>(), std::nullopt, {});
    desktop->setFocusedElement(100, desktop->addTextField(window));
    std::optional<bool> done;
    scope.start(detail_StartFieldReturnTest::perform(anchored.get(), false, &done));
    for (int i = 0; i < 60 && !done; ++i)
        scheduler().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(done, true);
    EXPECT_EQ(anchored->lastCheck(), StartFieldCheck::ok);
    EXPECT_EQ(desktop->frontmostPid(), 100);
    EXPECT_EQ(fx->focusedElementInApp(100), el(field));
}

TEST_F(StartFieldReturnTest, ALatchedAnchorAnswersAtOnce) {
    auto latch = std::make_shared<AnchorInvalidation>();
    latch->latch(StartFieldCheck::windowChanged);
    auto anchored = StartFieldReturn::fromAnchor(*fx, running(), el(field), *capturePage(*fx, el(field)),
                                                 latch, std::nullopt, {});
    desktop->clearCalls();
    EXPECT_FALSE(anchored->check());
    EXPECT_EQ(anchored->lastCheck(), StartFieldCheck::windowChanged);
    std::optional<bool> done;
    scope.start(detail_StartFieldReturnTest::perform(anchored.get(), false, &done));
    scheduler().settle();
    EXPECT_EQ(done, false);
    EXPECT_TRUE(desktop->calls().isEmpty());
}

TEST_F(StartFieldReturnTest, PageGuardSeesAPageChangeOnce) {
    desktop->addApplication(300, QStringLiteral("org.example.Browser"));
    const auto win = desktop->addWindow(300);
    const auto page = desktop->addWebArea(win, QStringLiteral("https://a.example"));
    const auto input = desktop->addTextField(page);
    desktop->focus(input);
    auto binding = captureStartFieldBinding(*fx, *captureInsertionTarget(*fx, std::nullopt));
    ASSERT_TRUE(binding);
    auto guard = StartFieldReturn::pageGuard(*fx, *binding);
    ASSERT_TRUE(guard);
    EXPECT_EQ((*guard)(), true);
    desktop->set(page, QStringLiteral("AXURL"), AXUrl{QStringLiteral("https://b.example")});
    EXPECT_EQ((*guard)(), false);
    desktop->set(page, QStringLiteral("AXURL"), AXUrl{QStringLiteral("https://a.example")});
    EXPECT_EQ((*guard)(), false);
}

} // namespace zv::test
