#include "FieldFixture.h"

#include "fields/FieldPasteTargets.h"
#include "fields/InsertionTarget.h"
#include "support/ReadPermitFakes.h"

namespace zv::test {

using FieldTextAccessorTest = FieldFixture;

TEST_F(FieldTextAccessorTest, UntrustedProcessFindsNoFocus) {
    desktop->setTrusted(false);
    EXPECT_FALSE(fx->focusedElement());
    EXPECT_FALSE(fx->focusedElementAndSource().first);
    EXPECT_EQ(fx->focusForContext().second, QStringLiteral("untrusted"));
    EXPECT_TRUE(desktop->calls().isEmpty());
}

TEST_F(FieldTextAccessorTest, RefusedPermitMakesNoCall) {
    desktop->clearCalls();
    const test::RefusingReadPermit refusing;
    ScopedReadPermit refuse(refusing);
    EXPECT_EQ(fx->attributeWithError(el(field), QStringLiteral("AXRole")).error, ax::kCannotComplete);
    EXPECT_FALSE(fx->value(el(field)));
    EXPECT_FALSE(fx->isValueSettable(el(field)));
    EXPECT_FALSE(fx->pid(el(field)));
    EXPECT_TRUE(desktop->calls().isEmpty());
}

TEST_F(FieldTextAccessorTest, FocusedElementGetsTheMessagingTimeout) {
    auto e = fx->focusedElement();
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, el(field));
    EXPECT_EQ(desktop->messagingTimeout(field), ax::kMessagingTimeout);
    EXPECT_EQ(desktop->messagingTimeout(app), ax::kMessagingTimeout);
}

TEST_F(FieldTextAccessorTest, SystemFocusInAnotherProcessFallsBackToTheApplication) {
    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    const auto otherWindow = desktop->addWindow(200);
    const auto otherField = desktop->addTextField(otherWindow);
    desktop->setSystemFocus(otherField);
    auto [e, source] = fx->focusedElementAndSource();
    EXPECT_EQ(e, el(field));
    EXPECT_EQ(source, PasteFocusSource::application);
    desktop->setSystemFocus(0);
    EXPECT_EQ(fx->focusedElementAndSource().second, PasteFocusSource::direct);
}

TEST_F(FieldTextAccessorTest, FocusForContextNamesEveryFailedStep) {
    // Our own application in front.
    desktop->addApplication(1, QStringLiteral("zelvan"));
    desktop->setFrontmost(1);
    EXPECT_EQ(fx->focusForContext().second, QStringLiteral("self_app"));
    // The front application has no focused element: both error numbers, then the wake request.
    int wakes = 0;
    QObject::connect(fx.get(), &FieldTextAccessor::accessibilityWakeRequested,
                     [&](const RunningApplication&) { ++wakes; });
    desktop->setFrontmost(100);
    desktop->setFocusedElement(100, 0);
    auto [e, text] = fx->focusForContext();
    EXPECT_FALSE(e);
    EXPECT_EQ(text, QStringLiteral("d-25212_a-25212_wake"));
    EXPECT_EQ(wakes, 1);
    desktop->setFocusedElement(100, field);
    EXPECT_EQ(fx->focusForContext().second, QStringLiteral("direct"));
}

TEST_F(FieldTextAccessorTest, WebAreaFocusIsFollowedAtMostThreeLevels) {
    const auto outer = desktop->addWebArea(window, QStringLiteral("https://a.example"));
    AXElement previous = el(outer);
    std::vector<sim::SimDesktop::Id> chain{outer};
    for (int i = 0; i < 4; ++i)
        chain.push_back(desktop->addWebArea(chain.back(), QStringLiteral("https://a.example/%1").arg(i)));
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        desktop->set(chain[i], QStringLiteral("AXFocusedUIElement"), el(chain[i + 1]));
    EXPECT_EQ(fx->resolveWebAreaFocus(el(outer)), el(chain[3]));
    // A web area pointing at itself stops at once.
    desktop->set(outer, QStringLiteral("AXFocusedUIElement"), el(outer));
    EXPECT_EQ(fx->resolveWebAreaFocus(el(outer)), el(outer));
}

TEST_F(FieldTextAccessorTest, TextFieldCandidateAndSecureTests) {
    desktop->setError(field, QStringLiteral("AXSubrole"), ax::kNoValue);
    EXPECT_TRUE(fx->isTextFieldCandidate(el(field)));
    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    EXPECT_FALSE(fx->isTextFieldCandidate(el(field)));
    EXPECT_TRUE(fx->isSecureElement(el(field)));
    const auto password = desktop->addTextField(window, QString(), QStringLiteral("AXSecureTextField"));
    EXPECT_FALSE(fx->isTextFieldCandidate(el(password)));
    EXPECT_TRUE(fx->isSecureElement(el(password)));
    EXPECT_EQ(fx->isEditableText(el(password)), false);
}

TEST_F(FieldTextAccessorTest, AcceptsTextThreeWays) {
    const auto button = desktop->addElement(window, QStringLiteral("AXButton"));
    EXPECT_EQ(fx->acceptsText(el(button)), false);
    // An editable ancestor decides even when the element's own role cannot be read.
    const auto inner = desktop->addElement(field, QStringLiteral("AXGroup"));
    desktop->setError(inner, QStringLiteral("AXRole"), ax::kCannotComplete);
    desktop->set(inner, QStringLiteral("AXEditableAncestor"), el(field));
    EXPECT_EQ(fx->acceptsText(el(inner)), true);
    // Static text inside a web area without a settable value: undetermined, never false.
    const auto web = desktop->addWebArea(window, QStringLiteral("https://a.example"));
    const auto group = desktop->addElement(web, QStringLiteral("AXGroup"));
    desktop->setSettable(group, QStringLiteral("AXValue"), false);
    desktop->setSettable(web, QStringLiteral("AXValue"), false);
    EXPECT_EQ(fx->acceptsText(el(group)), std::nullopt);
    EXPECT_EQ(fx->acceptsText(el(field)), true);
}

// The paste asks whether the focus is a secure field and then whether it takes text: the second
// check takes the first one's read (past a web area, role included), once, only a moment later and
// only while the focus is still where it was read.
TEST_F(FieldTextAccessorTest, PasteChecksShareOneReadOfTheFocus) {
    const auto web = desktop->addWebArea(window, QStringLiteral("https://a.example"));
    const auto password = desktop->addTextField(web, QString(), QStringLiteral("AXSecureTextField"));
    desktop->set(web, QStringLiteral("AXFocusedUIElement"), el(password));
    desktop->focus(web);
    const auto first = fx->readPasteTarget();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->element, el(password));
    EXPECT_EQ(first->role, QStringLiteral("AXSecureTextField"));
    EXPECT_TRUE(fx->isSecureElement(*first));

    desktop->clearCalls();
    const auto shared = fx->takePasteTarget();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->element, el(password));
    // Only the focus is asked again: no role, no step past the web area.
    EXPECT_TRUE(desktop->calls().filter(QStringLiteral("AXRole")).isEmpty())
        << desktop->calls().join(u',').toStdString();
    EXPECT_TRUE(desktop->calls().filter(QStringLiteral("AXFocusedUIElement")).size() <= 1)
        << desktop->calls().join(u',').toStdString();
    EXPECT_EQ(fx->acceptsText(shared->element, shared->role), fx->acceptsText(el(password)));

    // Handed over once: the next check reads again and finds the new focus.
    desktop->focus(field);
    const auto again = fx->takePasteTarget();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->element, el(field));
    EXPECT_FALSE(fx->isSecureElement(*again));

    // A read whose focus moved on is not taken, however recent.
    fx->readPasteTarget();
    desktop->focus(password);
    const auto moved = fx->takePasteTarget();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->element, el(password));
    EXPECT_TRUE(fx->isSecureElement(*moved));

    // A read older than a moment is not taken.
    fx->readPasteTarget();
    desktop->focus(password);
    scheduler().advance(FieldTextAccessor::kPasteTargetReuse + std::chrono::milliseconds(1));
    const auto late = fx->takePasteTarget();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->element, el(password));
}

// The delivery reads the field once before composing (role, subrole, value and selection asked
// together); the paste's two checks take that read while the focus stays on its element, asking
// only the focus, and the ledger of own inserts records where the paste went from the last check.
TEST_F(FieldTextAccessorTest, TheDeliveryReadServesThePasteChecksAndTheLedger) {
    desktop->setSelection(field, 5, 0);
    desktop->clearCalls();
    const InsertionFieldRead read = readFieldForInsertion(*fx);
    ASSERT_TRUE(read.caret);
    EXPECT_EQ(read.caret->before, QStringLiteral("o"));
    EXPECT_EQ(read.focused, el(field));
    EXPECT_FALSE(read.web);
    ASSERT_TRUE(read.pasteTarget);
    EXPECT_EQ(read.pasteTarget->element, el(field));
    EXPECT_EQ(desktop->calls().filter(QStringLiteral("get AXRole")).size(), 1)
        << desktop->calls().join(u',').toStdString();

    FieldPasteTargets targets(*fx, nullptr);
    fx->keepPasteTarget(read.pasteTarget);
    desktop->clearCalls();
    EXPECT_FALSE(targets.secureTarget());
    EXPECT_EQ(targets.focusedTarget(), TextTargetVerdict::textTarget);
    for (const char* read : {"get AXRole", "get AXSubrole", "get AXValue", "get AXSelectedTextRange"})
        EXPECT_TRUE(desktop->calls().filter(QLatin1String(read)).isEmpty())
            << read << ": " << desktop->calls().join(u',').toStdString();
    const auto pasted = fx->takeCheckedPasteTarget();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->focus, el(field));
    EXPECT_FALSE(fx->takeCheckedPasteTarget());

    // A password field read before composing is still one for the checks.
    const auto password = desktop->addTextField(window, QString(), QStringLiteral("AXSecureTextField"));
    desktop->focus(password);
    fx->keepPasteTarget(readFieldForInsertion(*fx).pasteTarget);
    EXPECT_TRUE(targets.secureTarget());

    // The focus moved after the read: the checks read it afresh.
    fx->keepPasteTarget(readFieldForInsertion(*fx).pasteTarget);
    desktop->focus(field);
    EXPECT_FALSE(targets.secureTarget());
    EXPECT_EQ(targets.focusedTarget(), TextTargetVerdict::textTarget);

    // A web area's read is not kept: the checks step past it themselves.
    const auto web = desktop->addWebArea(window, QStringLiteral("https://a.example"));
    desktop->set(web, QStringLiteral("AXFocusedUIElement"), el(password));
    desktop->focus(web);
    const InsertionFieldRead webRead = readFieldForInsertion(*fx);
    EXPECT_TRUE(webRead.web);
    EXPECT_FALSE(webRead.pasteTarget);
    fx->keepPasteTarget(webRead.pasteTarget);
    EXPECT_TRUE(targets.secureTarget());
}

TEST_F(FieldTextAccessorTest, StringForRangeFallsBackToSmallValuesOnly) {
    desktop->setParameterizedError(field, QStringLiteral("AXStringForRange"),
                                   ax::kParameterizedAttributeUnsupported);
    desktop->setValue(field, QString(500, QLatin1Char('a')) + QStringLiteral("xyz"));
    EXPECT_EQ(fx->stringForRange(el(field), 500, 10), QStringLiteral("xyz"));
    EXPECT_FALSE(fx->stringForRange(el(field), 503, 1));
    desktop->setValue(field, QString(10000, QLatin1Char('a')));
    EXPECT_FALSE(fx->stringForRange(el(field), 0, 5));
    EXPECT_FALSE(fx->stringForRange(el(field), -1, 5));
}

TEST_F(FieldTextAccessorTest, MarkerCaretAndLength) {
    const auto web =
        desktop->addTextField(window, QStringLiteral("hello world"), QStringLiteral("AXWebArea"));
    desktop->setMarkers(web, true);
    desktop->setSelection(web, 5, 0);
    auto r = fx->markerCaretAndLength(el(web));
    ASSERT_TRUE((std::holds_alternative<std::pair<MarkerOffset, MarkerOffset>>(r)));
    EXPECT_EQ(std::get<0>(r).first.raw, 5);
    EXPECT_EQ(std::get<0>(r).second.raw, 11);
    // The document start must map to index 0.
    const QString doc = el(web).path;
    desktop->set(web, QStringLiteral("AXStartTextMarker"), AXTextMarker{doc, 1});
    EXPECT_EQ(std::get<1>(fx->markerCaretAndLength(el(web))), QStringLiteral("cap_calibration"));
    desktop->unset(web, QStringLiteral("AXStartTextMarker"));
    desktop->setMarkers(web, false);
    EXPECT_EQ(std::get<1>(fx->markerCaretAndLength(el(web))), QStringLiteral("cap_selrange"));
}

TEST_F(FieldTextAccessorTest, LearningTextReadsWholeValuesOrAWindowAroundTheSelection) {
    LearningReadPermit permit;
    EXPECT_EQ(fx->learningText(permit, 100, 0), QStringLiteral("Hello"));
    EXPECT_FALSE(fx->learningText(permit, 200, 0));
    QString big(9000, QLatin1Char('a'));
    big.replace(5000, 3, QStringLiteral("XYZ"));
    desktop->setValue(field, big);
    desktop->setSelection(field, 5000, 3);
    // Window of n + 400 on both sides of the selection.
    auto text = fx->learningText(permit, 100, 100);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 500 + 3 + 500);
    EXPECT_EQ(text->mid(500, 3), QStringLiteral("XYZ"));
    permit.revoke();
    EXPECT_FALSE(fx->learningText(permit, 100, 0));
}

namespace detail_FieldTextAccessorTest {
// Three reads of the field's value, 0.1 s each when the application hangs.
Task<> readThreeTimes(FieldTextAccessor* fx, AXElement field, std::optional<std::optional<QString>>* out) {
    std::function<QString()> read = [fx, field] {
        QString all;
        for (int i = 0; i < 3; ++i)
            all += fx->value(field).value_or(QStringLiteral("-"));
        return all;
    };
    auto pending = fx->learningRead<QString>(std::chrono::milliseconds(200), nullptr, std::move(read));
    *out = co_await std::move(pending);
}
} // namespace detail_FieldTextAccessorTest

TEST_F(FieldTextAccessorTest, LearningReadStopsAtItsDeadline) {
    TaskScope scope;
    std::optional<std::optional<QString>> got;
    scope.start(detail_FieldTextAccessorTest::readThreeTimes(fx.get(), el(field), &got));
    scheduler().settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QStringLiteral("HelloHelloHello"));

    // A hung application: nothing at the deadline, and the read makes no call after it.
    got.reset();
    desktop->setLatency(100, std::chrono::seconds(1));
    desktop->clearCalls();
    scope.start(detail_FieldTextAccessorTest::readThreeTimes(fx.get(), el(field), &got));
    scheduler().settle();
    EXPECT_FALSE(got);
    scheduler().advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    scheduler().advance(std::chrono::milliseconds(200));
    EXPECT_EQ(desktop->calls().size(), 2);
}

} // namespace zv::test
