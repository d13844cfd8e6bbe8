#include "FieldFixture.h"

#include "fields/FieldAnchor.h"
#include "support/OwnPanelFocusFake.h"

namespace zv::test {

using AnchorRefusal = FieldAnchor::Refusal;
using C = StartFieldCheck;
using FocusKind = FocusConfirmation::Kind;

class FieldAnchorTest : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        desktop->set(field, QStringLiteral("AXDescription"), QStringLiteral("To"));
    }
    std::variant<std::shared_ptr<FieldAnchor>, AnchorRefusal> capture() {
        OwnPanelFocusFake panels;
        panels.answer = [this] { return ownPanel; };
        return FieldAnchor::capture(*fx, panels);
    }
    std::shared_ptr<FieldAnchor> anchor() {
        auto got = capture();
        auto* a = std::get_if<std::shared_ptr<FieldAnchor>>(&got);
        return a ? *a : nullptr;
    }
    std::optional<AnchorRefusal> refusal() {
        auto got = capture();
        auto* r = std::get_if<AnchorRefusal>(&got);
        return r ? std::optional<AnchorRefusal>(*r) : std::nullopt;
    }
    // A browser (pid 300) with a page at `url` holding a text area.
    sim::SimDesktop::Id addBrowserField(const QString& url) {
        desktop->addApplication(300, QStringLiteral("org.example.Browser"), QStringLiteral("Browser"));
        browserWindow = desktop->addWindow(300, QStringLiteral("Browser"));
        page = desktop->addWebArea(browserWindow, url, QStringLiteral("Compose"));
        const auto input = desktop->addTextField(page, QStringLiteral("Hi"), QStringLiteral("AXTextArea"));
        desktop->set(input, QStringLiteral("AXPlaceholderValue"), QStringLiteral("Message"));
        desktop->focus(input);
        return input;
    }

    bool ownPanel = false;
    sim::SimDesktop::Id browserWindow = 0, page = 0;
};

TEST_F(FieldAnchorTest, CaptureRefusals) {
    ownPanel = true;
    EXPECT_EQ(refusal(), AnchorRefusal::ownSurface); // even with another application in front
    ownPanel = false;

    desktop->setTrusted(false);
    EXPECT_EQ(refusal(), AnchorRefusal::unreadable);
    desktop->setTrusted(true);

    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    EXPECT_EQ(refusal(), AnchorRefusal::secure);
    desktop->unset(field, QStringLiteral("AXSubrole"));

    const auto button = desktop->addElement(window, QStringLiteral("AXButton"));
    desktop->focus(button);
    EXPECT_EQ(refusal(), AnchorRefusal::noField);

    // A web area with nothing focused inside it is no field.
    const auto web = desktop->addWebArea(window, QStringLiteral("https://a.example"));
    desktop->focus(web);
    EXPECT_EQ(refusal(), AnchorRefusal::noField);

    desktop->focus(field);
    desktop->setLatency(100, std::chrono::milliseconds(400));
    EXPECT_EQ(refusal(), AnchorRefusal::unreadable);
    desktop->setLatency(100, Duration{0});
    scheduler().advance(std::chrono::seconds(1));

    desktop->addApplication(1, QStringLiteral("org.example.Own"));
    desktop->setFrontmost(1);
    EXPECT_EQ(refusal(), AnchorRefusal::ownSurface);
    desktop->setFrontmost(std::nullopt);
    EXPECT_EQ(refusal(), AnchorRefusal::ownSurface);
}

TEST_F(FieldAnchorTest, AFieldReachedOnlyThroughItsWebAreaIsRefused) {
    const auto web = desktop->addWebArea(window, QStringLiteral("https://a.example"));
    const auto inner = desktop->addTextField(web, QStringLiteral("x"), QStringLiteral("AXTextArea"));
    desktop->focus(web);
    desktop->set(web, QStringLiteral("AXFocusedUIElement"), el(inner));
    EXPECT_EQ(refusal(), AnchorRefusal::unreadable);
}

TEST_F(FieldAnchorTest, CapturesANativeFieldWithItsLabelAndTarget) {
    desktop->setApplicationInfo(100, [](RunningApplication& a) { a.name = QStringLiteral("Mail"); });
    auto a = anchor();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->field(), el(field));
    EXPECT_EQ(a->label(), QStringLiteral("Mail · To"));
    EXPECT_FALSE(a->host());
    EXPECT_TRUE(a->axSingleLine());
    EXPECT_EQ(a->check(), C::ok);
    const InsertionTarget t = a->insertionTarget();
    EXPECT_EQ(t.element, el(field));
    EXPECT_EQ(t.pasteElement, el(field));
    EXPECT_TRUE(t.singleLine);

    // The same field anchored again is the same field; a web address that is switching is not.
    auto again = anchor();
    ASSERT_TRUE(again);
    EXPECT_TRUE(FieldAnchor::isSameField(*a, *again));
    again->axCurrent = false;
    EXPECT_FALSE(FieldAnchor::isSameField(*a, *again));

    // With a web address the label and the line kind are the extension's.
    a->web = WebFieldAnchor{QUuid::createUuid(),
                            1,
                            2,
                            0,
                            QStringLiteral("doc"),
                            QStringLiteral("t"),
                            QStringLiteral("Body"),
                            QStringLiteral("textarea"),
                            false,
                            WebFieldAnchor::State::ready,
                            false};
    EXPECT_EQ(a->label(), QStringLiteral("Mail · Body"));
    EXPECT_FALSE(a->insertionTarget().singleLine);
}

TEST_F(FieldAnchorTest, WebLabelKeepsTheHostAsWrittenAndStoresItLowercased) {
    addBrowserField(QStringLiteral("https://user@www.Example.ORG:8443/compose?x=1"));
    auto a = anchor();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->label(), QStringLiteral("Example.ORG · Message"));
    EXPECT_EQ(a->host(), QStringLiteral("www.example.org"));
    EXPECT_FALSE(a->axSingleLine());
}

TEST(FieldAnchorLabel, PartsAreTrimmedCutAndJoined) {
    const QString thirtyTwo(32, u'a');
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one grapheme
    struct Case {
        std::optional<QString> first, second;
        QString expected;
    };
    const Case cases[] = {
        {thirtyTwo, std::nullopt, thirtyTwo},
        {thirtyTwo + u'b', std::nullopt, QString(31, u'a') + QChar(0x2026)},
        {QStringList(33, family).join(QString()), std::nullopt,
         QStringList(31, family).join(QString()) + QChar(0x2026)},
        {QStringLiteral("  Site \n"), QStringLiteral(" \t"), QStringLiteral("Site")},
        {std::nullopt, QStringLiteral("Field"), QStringLiteral("Field")},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a · b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldAnchor::labelParts(c.first, c.second), c.expected) << c.expected.toStdString();
}

TEST_F(FieldAnchorTest, AFinalVerdictIsLatchedForGood) {
    auto a = anchor();
    ASSERT_TRUE(a);
    // A slow application costs the budget and latches nothing.
    desktop->setLatency(100, std::chrono::milliseconds(90));
    EXPECT_EQ(a->check(), C::unreadable);
    EXPECT_FALSE(a->invalidation()->latched());
    desktop->setLatency(100, Duration{0});
    scheduler().advance(std::chrono::seconds(1));

    const auto other = desktop->addWindow(100, QStringLiteral("Other"));
    desktop->set(field, QStringLiteral("AXWindow"), el(other));
    EXPECT_EQ(a->check(), C::windowChanged);
    // The window came back: the latch still answers, without a read.
    desktop->set(field, QStringLiteral("AXWindow"), el(window));
    desktop->clearCalls();
    EXPECT_EQ(a->check(), C::windowChanged);
    EXPECT_EQ(a->confirmFocus(), (FocusConfirmation{FocusKind::invalid, C::windowChanged}));
    EXPECT_TRUE(desktop->calls().isEmpty());
}

TEST_F(FieldAnchorTest, ConfirmFocus) {
    auto a = anchor();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->confirmFocus(), (FocusConfirmation{FocusKind::focused, std::nullopt}));
    auto guard = a->focusGuard();
    EXPECT_TRUE(guard->holds());

    // Focus elsewhere in the same application, or another application in front: no decision.
    const auto sibling = desktop->addTextField(window);
    desktop->focus(sibling);
    EXPECT_EQ(a->confirmFocus(), (FocusConfirmation{FocusKind::undetermined, std::nullopt}));
    EXPECT_FALSE(guard->holds());
    desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    desktop->focus(desktop->addTextField(desktop->addWindow(200)));
    EXPECT_EQ(a->confirmFocus(), (FocusConfirmation{FocusKind::undetermined, std::nullopt}));
    EXPECT_FALSE(a->invalidation()->latched());

    // A vanished field is invalid wherever the focus is, and latched.
    desktop->destroy(field);
    desktop->setFrontmost(100);
    EXPECT_EQ(a->confirmFocus(), (FocusConfirmation{FocusKind::invalid, C::fieldGone}));
    EXPECT_EQ(a->invalidation()->latched(), C::fieldGone);
    EXPECT_FALSE(guard->holds());
}

TEST_F(FieldAnchorTest, ASwitchingWebAnchorIsNotConfirmedAndAGoneAnchorNotGuarded) {
    auto a = anchor();
    ASSERT_TRUE(a);
    auto guard = a->focusGuard();
    a->axCurrent = false;
    EXPECT_EQ(a->confirmFocus(), (FocusConfirmation{FocusKind::undetermined, std::nullopt}));
    EXPECT_FALSE(guard->holds());
    a->axCurrent = true;
    EXPECT_TRUE(guard->holds());
    a.reset();
    EXPECT_FALSE(guard->holds());
}

TEST_F(FieldAnchorTest, RetargetStaysOnThePage) {
    const auto input = addBrowserField(QStringLiteral("https://www.mail.example/compose"));
    auto a = anchor();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->field(), el(input));
    const auto subject = desktop->addTextField(page, QStringLiteral(""), QStringLiteral("AXTextField"));
    desktop->set(subject, QStringLiteral("AXDescription"), QStringLiteral("Subject"));
    auto moved = a->retarget(el(subject));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->field(), el(subject));
    EXPECT_EQ(moved->label(), QStringLiteral("mail.example · Subject"));
    EXPECT_EQ(moved->host(), a->host());
    EXPECT_TRUE(moved->axSingleLine());
    EXPECT_NE(moved->invalidation(), a->invalidation());

    const auto elsewhere = desktop->addTextField(desktop->addWindow(300, QStringLiteral("Second")));
    EXPECT_FALSE(a->retarget(el(elsewhere)));
    const auto otherPage = desktop->addWebArea(browserWindow, QStringLiteral("https://other.example"));
    EXPECT_FALSE(a->retarget(el(desktop->addTextField(otherPage))));
}

} // namespace zv::test
