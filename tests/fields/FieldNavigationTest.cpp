#include "FieldFixture.h"

#include "fields/FieldNavigation.h"

namespace zv::test {

namespace detail_FieldNavigationTest {
Task<> move(FieldNavigation* nav, bool forward, std::optional<FieldNavigation::Result>* out) {
    auto pending = nav->move(forward, [] { return true; });
    *out = co_await std::move(pending);
}
} // namespace detail_FieldNavigationTest

// A form: the focused field, then the elements Tab visits in `order`.
class FieldNavigationTest : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        order = {field};
    }
    void TearDown() override {
        PhysicalModifiers::shared().noteFlags(0);
        FieldFixture::TearDown();
    }
    // Keys that move the focus through `order` as the application would.
    struct OrderKeys final : NavigationKeys {
        FieldNavigationTest& t;
        explicit OrderKeys(FieldNavigationTest& test) : t(test) {}
        bool postChord(NavigationChord chord) override {
            t.chords.push_back(chord);
            auto at = std::find(t.order.begin(), t.order.end(), t.position);
            if (at == t.order.end())
                return true;
            const std::size_t i = std::size_t(at - t.order.begin());
            t.position = chord == NavigationChord::tab ? t.order[(i + 1) % t.order.size()]
                                                       : t.order[(i + t.order.size() - 1) % t.order.size()];
            t.desktop->setFocusedElement(100, t.position);
            return true;
        }
    };
    // Keys that answer `posted` and move nothing.
    struct FixedKeys final : NavigationKeys {
        bool posted;
        explicit FixedKeys(bool answer) : posted(answer) {}
        bool postChord(NavigationChord) override { return posted; }
    };
    std::unique_ptr<FieldNavigation> start() {
        auto nav = FieldNavigation::begin(*fx);
        if (nav)
            nav->setKeys(std::make_shared<OrderKeys>(*this));
        return nav;
    }
    FieldNavigation::Result run(FieldNavigation& nav, bool forward = true) {
        std::optional<FieldNavigation::Result> result;
        scope.start(detail_FieldNavigationTest::move(&nav, forward, &result));
        for (int i = 0; i < 400 && !result; ++i)
            scheduler().advance(std::chrono::milliseconds(30));
        return result.value_or(FieldNavigation::Result{});
    }
    sim::SimDesktop::Id button() {
        const auto b = desktop->addElement(window, QStringLiteral("AXButton"));
        order.push_back(b);
        return b;
    }
    sim::SimDesktop::Id text() {
        const auto t = desktop->addTextField(window);
        order.push_back(t);
        return t;
    }

    TaskScope scope;
    std::vector<sim::SimDesktop::Id> order;
    sim::SimDesktop::Id position = 0;
    std::vector<NavigationChord> chords;
};

using O = FieldNavigationOutcome;

TEST_F(FieldNavigationTest, FirstTabOnATextField) {
    const auto next = text();
    position = field;
    auto nav = start();
    ASSERT_TRUE(nav);
    EXPECT_EQ(run(*nav), (FieldNavigation::Result{O::ok, 1, std::nullopt}));
    EXPECT_EQ(nav->current(), el(next));
    EXPECT_EQ(nav->lastText(), el(next));
    EXPECT_EQ(chords, std::vector<NavigationChord>{NavigationChord::tab});
    // And back again with Shift-Tab.
    EXPECT_EQ(run(*nav, false).outcome, O::ok);
    EXPECT_EQ(chords.back(), NavigationChord::shiftTab);
    EXPECT_EQ(nav->current(), el(field));
}

TEST_F(FieldNavigationTest, SkipsButtonsUpToTheCapThenReturns) {
    for (int i = 0; i < 9; ++i)
        button();
    position = field;
    auto nav = start();
    ASSERT_TRUE(nav);
    EXPECT_EQ(run(*nav), (FieldNavigation::Result{O::cap, 8, true}));
    EXPECT_EQ(*fx->focusedElementInApp(100), el(field));
}

TEST_F(FieldNavigationTest, ACycleIsRepeatedAndReturns) {
    button();
    button();
    position = field;
    auto nav = start();
    ASSERT_TRUE(nav);
    // field -> b1 -> b2 -> field (already visited)
    const auto result = run(*nav);
    EXPECT_EQ(result.outcome, O::repeated);
    EXPECT_EQ(result.strokes, 3);
    EXPECT_EQ(result.restored, true);
}

TEST_F(FieldNavigationTest, UserInterferenceAndRefusals) {
    text();
    position = field;
    auto nav = start();
    ASSERT_TRUE(nav);
    // A held modifier: no stroke, and the focus is (still) on the last text field.
    desktop->setModifiers(modifier::kShift);
    EXPECT_EQ(run(*nav), (FieldNavigation::Result{O::keyHeld, 0, true}));
    desktop->setModifiers(0);
    PhysicalModifiers::shared().noteFlags(modifier::kCommand);
    EXPECT_EQ(run(*nav).outcome, O::keyHeld);
    PhysicalModifiers::shared().noteFlags(0);
    // No key synthesiser: nothing was posted, nothing moved.
    nav->setKeys(std::make_shared<FixedKeys>(false));
    EXPECT_EQ(run(*nav), (FieldNavigation::Result{O::noChange, 0, true}));
    // A Tab that moves nothing.
    nav->setKeys(std::make_shared<FixedKeys>(true));
    EXPECT_EQ(run(*nav), (FieldNavigation::Result{O::noChange, 1, true}));
    // Another application comes forward: interrupted for good.
    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    int interrupts = 0;
    QObject::connect(nav.get(), &FieldNavigation::interrupted, [&] { ++interrupts; });
    desktop->setFrontmost(200);
    scheduler().settle();
    desktop->setFrontmost(100);
    EXPECT_EQ(run(*nav).outcome, O::interrupted);
    EXPECT_EQ(interrupts, 1);
    EXPECT_TRUE(nav->isInterrupted());
}

TEST_F(FieldNavigationTest, ATapResetInterruptsEveryLaterMove) {
    text();
    position = field;
    auto nav = start();
    ASSERT_TRUE(nav);
    PhysicalModifiers::shared().noteReset();
    EXPECT_TRUE(nav->isInterrupted());
    EXPECT_EQ(run(*nav).outcome, O::interrupted);
}

TEST_F(FieldNavigationTest, AnotherWindowIsMoved) {
    const auto otherWindow = desktop->addWindow(100, QStringLiteral("Other"));
    const auto elsewhere = desktop->addTextField(otherWindow);
    order.push_back(elsewhere);
    position = field;
    auto nav = start();
    ASSERT_TRUE(nav);
    EXPECT_EQ(run(*nav), (FieldNavigation::Result{O::moved, 1, std::nullopt}));
}

TEST(FieldNavigationOutcomeText, RoundTrips) {
    for (int i = 0; i <= int(O::interrupted); ++i)
        EXPECT_EQ(fieldNavigationOutcomeFromRaw(toRaw(O(i))), O(i));
    EXPECT_EQ(toRaw(O::noChange), QStringLiteral("no_change"));
    EXPECT_FALSE(fieldNavigationOutcomeFromRaw(QStringLiteral("ok ")));
}

} // namespace zv::test
