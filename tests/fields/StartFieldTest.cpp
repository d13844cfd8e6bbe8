#include "FieldFixture.h"

#include "fields/Interruption.h"
#include "fields/StartField.h"

namespace zv::test {

using StartFieldTest = FieldFixture;
using C = StartFieldCheck;

namespace detail_StartFieldTest {
// A browser (pid 300) with a page holding a text area.
struct Browser {
    sim::SimDesktop::Id window, tabs, page, input;
};
Browser addBrowser(sim::SimDesktop& d) {
    d.addApplication(300, QStringLiteral("org.example.Browser"));
    Browser b;
    b.window = d.addWindow(300, QStringLiteral("Browser"));
    b.tabs = d.addElement(b.window, QStringLiteral("AXGroup"));
    b.page = d.addWebArea(b.tabs, QStringLiteral("https://mail.example/compose"), QStringLiteral("Compose"));
    b.input = d.addTextField(b.page, QStringLiteral("Hi"), QStringLiteral("AXTextArea"));
    d.focus(b.input);
    return b;
}
} // namespace detail_StartFieldTest

TEST_F(StartFieldTest, BindingOfANativeFieldChecksOk) {
    auto target = captureInsertionTarget(*fx, std::nullopt);
    ASSERT_TRUE(target);
    auto binding = captureStartFieldBinding(*fx, *target);
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->page.window, el(window));
    EXPECT_FALSE(binding->page.webArea);
    ASSERT_TRUE(binding->baseline);
    EXPECT_EQ(binding->baseline->value, QStringLiteral("Hello"));
    EXPECT_EQ(checkStartField(*fx, el(field), running(), binding->page), C::ok);
    EXPECT_EQ(checkFocus(*fx, el(field), running()), C::ok);

    // The window can no longer be read: plain says window changed, strict cannot tell.
    desktop->setError(field, QStringLiteral("AXWindow"), ax::kCannotComplete);
    EXPECT_EQ(checkStartField(*fx, el(field), running(), binding->page), C::windowChanged);
    EXPECT_EQ(checkStartFieldStrict(*fx, el(field), running(), binding->page),
              (StrictCheck{C::unreadable, false}));
    desktop->setError(field, QStringLiteral("AXWindow"), ax::kSuccess);

    const RunningApplication mail = running();
    desktop->destroy(field);
    EXPECT_EQ(checkStartFieldStrict(*fx, el(field), mail, binding->page),
              (StrictCheck{C::unreadable, false}));
    desktop->terminate(100);
    EXPECT_EQ(checkStartFieldStrict(*fx, el(field), mail, binding->page), (StrictCheck{C::appEnded, true}));
}

TEST_F(StartFieldTest, WebPageIdentity) {
    const auto b = detail_StartFieldTest::addBrowser(*desktop);
    const auto app = running(300);
    auto page = capturePage(*fx, el(b.input));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, QStringLiteral("https://mail.example/compose"));
    EXPECT_EQ(page->title, QStringLiteral("Compose"));
    EXPECT_TRUE(page->checksTab);
    EXPECT_EQ(checkStartField(*fx, el(b.input), app, *page), C::ok);
    EXPECT_EQ(isTabAttached(*fx, *page), true);

    // A background tab: its web area is not among its parent's children.
    desktop->set(b.tabs, QStringLiteral("AXChildren"), AXValue::Array{});
    EXPECT_EQ(isTabAttached(*fx, *page), false);
    desktop->unset(b.tabs, QStringLiteral("AXChildren"));

    desktop->setError(b.input, QStringLiteral("AXWindow"), ax::kCannotComplete);
    EXPECT_EQ(checkStartField(*fx, el(b.input), app, *page), C::tabHidden);
    EXPECT_EQ(checkStartFieldStrict(*fx, el(b.input), app, *page).check, C::tabHidden);
    desktop->setError(b.input, QStringLiteral("AXWindow"), ax::kSuccess);

    desktop->set(b.page, QStringLiteral("AXURL"), AXUrl{QStringLiteral("https://mail.example/inbox")});
    EXPECT_EQ(checkStartField(*fx, el(b.input), app, *page), C::pageChanged);
    EXPECT_EQ(checkStartFieldStrict(*fx, el(b.input), app, *page), (StrictCheck{C::pageChanged, true}));

    // Without a URL there is no page and no binding.
    desktop->unset(b.page, QStringLiteral("AXURL"));
    EXPECT_FALSE(capturePage(*fx, el(b.input)));
}

TEST_F(StartFieldTest, FramesAndElectronPages) {
    const auto b = detail_StartFieldTest::addBrowser(*desktop);
    const auto frame = desktop->addWebArea(b.page, QStringLiteral("https://widget.example"));
    const auto input = desktop->addTextField(frame);
    auto page = capturePage(*fx, el(input));
    ASSERT_TRUE(page && page->frame);
    EXPECT_EQ(page->frame->webArea, el(frame));
    EXPECT_EQ(frameStillSame(*fx, *page), true);
    desktop->setError(frame, QStringLiteral("AXRole"), ax::kCannotComplete);
    EXPECT_EQ(frameStillSame(*fx, *page), std::nullopt);
    EXPECT_EQ(checkStartField(*fx, el(input), running(300), *page), C::unreadable);
    desktop->setError(frame, QStringLiteral("AXRole"), ax::kSuccess);
    desktop->destroy(frame);
    EXPECT_EQ(frameStillSame(*fx, *page), false);

    desktop->setApplicationInfo(300, [](RunningApplication& a) { a.electron = true; });
    auto electron = capturePage(*fx, el(b.input));
    ASSERT_TRUE(electron);
    EXPECT_FALSE(electron->checksTab);
    desktop->set(b.tabs, QStringLiteral("AXChildren"), AXValue::Array{});
    EXPECT_EQ(isTabAttached(*fx, *electron), true);
}

TEST_F(StartFieldTest, FieldInAnotherProcessIsGoneForGood) {
    auto page = *capturePage(*fx, el(field));
    RunningApplication impostor = running();
    impostor.pid = 555;
    EXPECT_EQ(checkStartField(*fx, el(field), impostor, page), C::appEnded); // 555 never ran
    desktop->addApplication(555, QStringLiteral("x"));
    EXPECT_EQ(checkStartFieldStrict(*fx, el(field), running(555), page), (StrictCheck{C::fieldGone, true}));
}

TEST_F(StartFieldTest, SecureAndNonTextFieldsAndFocus) {
    auto page = *capturePage(*fx, el(field));
    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    EXPECT_EQ(checkStartField(*fx, el(field), running(), page), C::secure);
    desktop->unset(field, QStringLiteral("AXSubrole"));
    const auto other = desktop->addTextField(window);
    desktop->focus(other);
    EXPECT_EQ(checkFocus(*fx, el(field), running()), C::focusElsewhere);
    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    desktop->setFrontmost(200);
    EXPECT_EQ(checkFocus(*fx, el(field), running()), C::notFrontmost);
}

TEST(StartFieldLanding, ValueShowsInsertion) {
    struct Case {
        QString baseline;
        AXRange selection;
        QString current;
        QString inserted;
        bool landed;
    };
    for (const Case& c :
         {Case{QStringLiteral("abc"), {1, 1}, QStringLiteral("aXc"), QStringLiteral("X"), true},
          Case{QStringLiteral("abc"), {1, 1}, QStringLiteral("aX c"), QStringLiteral("X"), true},
          Case{QStringLiteral("abc"), {1, 1}, QStringLiteral("aYc"), QStringLiteral("X"), false},
          Case{QStringLiteral("abc"), {1, 1}, QStringLiteral("a  c"), QStringLiteral("  "), false},
          Case{QStringLiteral("a\r\nb"), {1, 0}, QStringLiteral("aX\nb"), QStringLiteral("X"), true},
          Case{QStringLiteral("\n"), {0, 0}, QStringLiteral("Hello"), QStringLiteral("Hello"), true},
          Case{QStringLiteral("\n"),
               {0, 0},
               QStringLiteral("Hello\nthere"),
               QStringLiteral("Hello\nthere"),
               false},
          Case{QStringLiteral("abc"), {2, 5}, QStringLiteral("abX"), QStringLiteral("X"), false}}) {
        SCOPED_TRACE(c.current.toStdString());
        EXPECT_EQ(insertionLanded(c.baseline, c.selection, c.current, c.inserted), c.landed);
    }
}

TEST_F(StartFieldTest, HugeValuesBindWithoutBaseline) {
    desktop->setValue(field, QString(200001, QLatin1Char('a')));
    auto binding = captureStartFieldBinding(*fx, *captureInsertionTarget(*fx, std::nullopt));
    ASSERT_TRUE(binding);
    EXPECT_FALSE(binding->baseline);
}

TEST_F(StartFieldTest, WakingElectronProgramsAndRestoring) {
    desktop->addApplication(400, QStringLiteral("org.example.Chat"));
    desktop->setApplicationInfo(400, [](RunningApplication& a) { a.electron = true; });
    const auto chatApp = desktop->applicationElement(400);
    auto owned = std::make_shared<AccessibilityWaker>(*fx);
    AccessibilityWaker& waker = *owned;
    waker.request(running(400));
    scheduler().settle();
    EXPECT_EQ(desktop->get(chatApp, QStringLiteral("AXManualAccessibility")), AXValue(true));
    EXPECT_TRUE(waker.isWoken(400));
    waker.restoreAll();
    EXPECT_EQ(desktop->get(chatApp, QStringLiteral("AXManualAccessibility")), AXValue(false));
    waker.request(running(400));
    scheduler().settle();
    EXPECT_EQ(desktop->get(chatApp, QStringLiteral("AXManualAccessibility")), AXValue(true));
    // A program that needs no waking is left alone.
    waker.request(running(100));
    scheduler().settle();
    EXPECT_FALSE(desktop->get(app, QStringLiteral("AXManualAccessibility")));
}

TEST_F(StartFieldTest, InterruptionAndLifecycle) {
    Interruption interruption;
    interruption.raise();
    interruption.raise();
    EXPECT_TRUE(interruption.isRaised());

    int events = 0;
    {
        LifecycleWatch watch(*desktop, desktop);
        QObject::connect(&watch, &LifecycleWatch::sessionLeft, [&] { ++events; });
        Q_EMIT desktop->willSleep();
        Q_EMIT desktop->screenLocked();
        scheduler().settle();
        EXPECT_EQ(events, 2);
        // Still trusted 0.2 s after the permission notice: nothing.
        Q_EMIT desktop->accessibilityApiChanged();
        scheduler().advance(std::chrono::milliseconds(200));
        EXPECT_EQ(events, 2);
        desktop->setTrusted(false);
        Q_EMIT desktop->accessibilityApiChanged();
        scheduler().advance(std::chrono::milliseconds(199));
        EXPECT_EQ(events, 2);
        scheduler().advance(std::chrono::milliseconds(1));
        EXPECT_EQ(events, 3);
    }
    Q_EMIT desktop->willSleep();
    scheduler().settle();
    EXPECT_EQ(events, 3);
}

TEST_F(StartFieldTest, UserInputSnapshots) {
    UserInputObserver observer(desktop);
    const auto idle = observer.snapshot();
    EXPECT_FALSE(observer.snapshot().unchangedSince(idle)); // no tap, nothing observed
    observer.noteTap(true);
    const auto base = observer.snapshot();
    EXPECT_TRUE(observer.snapshot().unchangedSince(base));
    desktop->click();
    EXPECT_FALSE(observer.snapshot().unchangedSince(base));
    const auto afterClick = observer.snapshot();
    observer.noteKeyDown();
    EXPECT_FALSE(observer.snapshot().unchangedSince(afterClick));
    const auto afterKey = observer.snapshot();
    observer.noteTap(true);
    EXPECT_FALSE(observer.snapshot().unchangedSince(afterKey));
}

} // namespace zv::test
