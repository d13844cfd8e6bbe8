#include "FieldFixture.h"

#include "fields/AnchorFocusReturn.h"

namespace zv::test {

using ReturnOutcome = AnchorFocusReturn::Outcome;

namespace detail_AnchorFocusReturnTest {
Task<> capture(FieldTextAccessor* fx, std::optional<std::shared_ptr<AnchorFocusReturn>>* out) {
    auto pending = AnchorFocusReturn::capture(fx);
    *out = co_await std::move(pending);
}
Task<> run(std::shared_ptr<AnchorFocusReturn> r, std::shared_ptr<Interruption> revoked,
           std::function<std::optional<std::uint64_t>()> owner, std::optional<ReturnOutcome>* out) {
    auto pending = r->run(std::move(revoked), std::move(owner), 7);
    *out = co_await std::move(pending);
}
} // namespace detail_AnchorFocusReturnTest

// The user works in the mail field; a delivery into an anchored field brought the notes
// application (pid 200) forward.
class AnchorFocusReturnTest : public FieldFixture {
protected:
    std::shared_ptr<AnchorFocusReturn> capture() {
        std::optional<std::shared_ptr<AnchorFocusReturn>> got;
        scope.start(detail_AnchorFocusReturnTest::capture(fx.get(), &got));
        for (int i = 0; i < 10 && !got; ++i)
            scheduler().advance(std::chrono::milliseconds(50));
        EXPECT_TRUE(got);
        return got.value_or(nullptr);
    }
    void bringNotesForward() {
        desktop->addApplication(200, QStringLiteral("org.example.Notes"));
        desktop->focus(desktop->addTextField(desktop->addWindow(200)));
    }
    // Runs the return; `during` is called once the run has started.
    std::optional<ReturnOutcome> run(const std::shared_ptr<AnchorFocusReturn>& r,
                                     const std::function<void()>& during = {}) {
        std::optional<ReturnOutcome> done;
        scope.start(detail_AnchorFocusReturnTest::run(
            r, revoked, [this] { return ownerEpoch; }, &done));
        scheduler().settle();
        if (during)
            during();
        for (int i = 0; i < 80 && !done; ++i)
            scheduler().advance(std::chrono::milliseconds(50));
        return done;
    }

    TaskScope scope;
    std::shared_ptr<Interruption> revoked = std::make_shared<Interruption>();
    std::optional<std::uint64_t> ownerEpoch = 7;
};

TEST_F(AnchorFocusReturnTest, ReturnsToTheWindowAndField) {
    auto r = capture();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->window(), el(window));
    EXPECT_EQ(r->field(), el(field));
    bringNotesForward();
    // Typing is no reason to give up.
    EXPECT_EQ(run(r, [this] { desktop->pressKey(3); }), ReturnOutcome::returned);
    EXPECT_EQ(desktop->frontmostPid(), 100);
    EXPECT_EQ(fx->focusedElementInApp(100), el(field));
}

TEST_F(AnchorFocusReturnTest, GivesUpOnAnyReasonToStop) {
    struct Case {
        const char* name;
        std::function<void()> during;
        ReturnOutcome expected;
    };
    const Case cases[] = {
        {"click", [this] { desktop->click(); }, ReturnOutcome::input},
        {"epoch", [this] { ownerEpoch = 8; }, ReturnOutcome::interrupted},
        {"owner gone", [this] { ownerEpoch.reset(); }, ReturnOutcome::interrupted},
        {"revoked", [this] { revoked->raise(); }, ReturnOutcome::interrupted},
        {"quit", [this] { desktop->terminate(100); }, ReturnOutcome::gone},
    };
    bringNotesForward();
    desktop->focus(field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->setFrontmost(100);
        auto r = capture();
        ASSERT_TRUE(r);
        desktop->setFrontmost(200);
        // The application is slow to come forward, so the run is still going when the user acts.
        desktop->setActivationDelay(std::chrono::milliseconds(400));
        desktop->setWriteError(app, QStringLiteral("AXFrontmost"), ax::kCannotComplete);
        revoked = std::make_shared<Interruption>();
        ownerEpoch = 7;
        EXPECT_EQ(run(r, [&] { c.during(); }), c.expected);
    }
}

TEST_F(AnchorFocusReturnTest, ReportsWhereTheFocusEndedUp) {
    // The field no longer takes the focus: another one keeps it.
    auto r = capture();
    ASSERT_TRUE(r);
    const auto sibling = desktop->addTextField(window);
    desktop->setFocusedElement(100, sibling);
    desktop->setWriteError(field, QStringLiteral("AXFocused"), ax::kCannotComplete);
    bringNotesForward();
    EXPECT_EQ(run(r), ReturnOutcome::otherField);

    desktop->setWriteError(field, QStringLiteral("AXFocused"), ax::kSuccess);
    desktop->focus(field);
    auto again = capture();
    ASSERT_TRUE(again);
    // The window was closed and the focus went to another one.
    desktop->focus(desktop->addTextField(desktop->addWindow(100, QStringLiteral("Draft"))));
    desktop->destroy(field);
    desktop->destroy(window);
    desktop->setFrontmost(200);
    EXPECT_EQ(run(again), ReturnOutcome::otherWindow);
}

TEST_F(AnchorFocusReturnTest, AnUnreadableCaptureStillBringsTheApplicationBack) {
    desktop->setLatency(100, std::chrono::milliseconds(300));
    auto r = capture();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->window());
    EXPECT_FALSE(r->field());
    desktop->setLatency(100, Duration{0});
    scheduler().advance(std::chrono::seconds(1));
    bringNotesForward();
    EXPECT_EQ(run(r), ReturnOutcome::returned);
    EXPECT_EQ(desktop->frontmostPid(), 100);
}

TEST_F(AnchorFocusReturnTest, AnApplicationThatWillNotComeForwardIsNotFront) {
    auto r = capture();
    ASSERT_TRUE(r);
    bringNotesForward();
    desktop->setWriteError(app, QStringLiteral("AXFrontmost"), ax::kCannotComplete);
    desktop->setActivationRefused(true);
    EXPECT_EQ(run(r), ReturnOutcome::notFront);
    EXPECT_EQ(AnchorFocusReturn::toRaw(ReturnOutcome::notFront), QStringLiteral("not_front"));
}

TEST_F(AnchorFocusReturnTest, NothingToReturnToFromThisApplication) {
    desktop->addApplication(1, QStringLiteral("org.example.Own"));
    desktop->setFrontmost(1);
    EXPECT_EQ(capture(), nullptr);
}

} // namespace zv::test
