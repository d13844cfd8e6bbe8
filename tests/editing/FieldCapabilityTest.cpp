#include "EditFixture.h"

namespace zv::test {

using Cap = FieldCapability;

class FieldCapabilityTest : public EditFixture {};

TEST_F(FieldCapabilityTest, ClassifiesWhatACommandMayTouch) {
    // A web area exposing only text markers: no readable range, a settable value.
    const auto page =
        desktop->addTextField(window, QStringLiteral("Hallo Welt"), QStringLiteral("AXWebArea"));
    desktop->setMarkers(page, true);
    desktop->setSelection(page, 6, 0);
    desktop->setError(page, QStringLiteral("AXSelectedTextRange"), ax::kNoValue);
    // A web text area with value and range.
    const auto webArea = desktop->addTextField(window, QStringLiteral("x"));
    desktop->set(webArea, QStringLiteral("AXDOMIdentifier"), QStringLiteral("q"));
    // A web area whose text interface cannot be read yet.
    const auto asleep = desktop->addTextField(window, QStringLiteral("x"), QStringLiteral("AXWebArea"));
    desktop->setError(asleep, QStringLiteral("AXSelectedTextRange"), ax::kNoValue);
    const auto password = desktop->addTextField(window, QString(), QStringLiteral("AXSecureTextField"));
    const auto unreadable = desktop->addTextField(window, QString());
    desktop->setError(unreadable, QStringLiteral("AXSubrole"), ax::kCannotComplete);
    desktop->addApplication(1, QStringLiteral("at.qelto.zelvan.zodi"));
    const auto own = desktop->addTextField(desktop->addWindow(1), QString());
    QStringList woken;
    QObject::connect(fx.get(), &FieldTextAccessor::accessibilityWakeRequested,
                     [&](const RunningApplication& app) { woken << app.bundleId; });

    struct Case {
        const char* name;
        sim::SimDesktop::Id focus;
        Cap::FieldClass expected;
        bool secure;
    };
    const Case cases[] = {
        {"native text area", field, Cap::Classic{}, false},
        {"web text area", webArea, Cap::Classic{}, false},
        {"marker editor", page, Cap::MarkerEditor{{6}, {10}}, false},
        {"sleeping page", asleep, Cap::Undetermined{}, false},
        {"password", password, Cap::None{}, true},
        {"subrole unreadable", unreadable, Cap::None{}, true},
        {"own window", own, Cap::None{}, false},
    };
    for (const Case& c : cases) {
        desktop->focus(c.focus);
        const Cap cap = Cap::classify(*fx);
        EXPECT_EQ(cap.fieldClass, c.expected) << c.name;
        EXPECT_EQ(cap.secureBlocked, c.secure) << c.name;
        EXPECT_EQ(cap.element, el(c.focus)) << c.name;
    }
    EXPECT_EQ(woken, QStringList{QStringLiteral("org.example.Mail")});

    // Another process in front of the focused field's owner: element and pid kept.
    desktop->focus(field);
    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    desktop->setFrontmost(200);
    desktop->set(desktop->applicationElement(200), QStringLiteral("AXFocusedUIElement"), el(field));
    const Cap behind = Cap::classify(*fx);
    EXPECT_EQ(behind.fieldClass, Cap::FieldClass(Cap::None{}));
    EXPECT_EQ(behind.pid, 100);

    desktop->setTrusted(false);
    EXPECT_EQ(Cap::classify(*fx), Cap{});
}

TEST_F(FieldCapabilityTest, StaysCurrentOnlyForTheSameFieldInFront) {
    const auto other = desktop->addTextField(window, QString());
    const Cap cap = Cap::classify(*fx);
    EXPECT_TRUE(cap.isStillCurrent(*fx));
    desktop->focus(other);
    EXPECT_FALSE(cap.isStillCurrent(*fx));
    desktop->focus(field);
    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    desktop->setFrontmost(200);
    EXPECT_FALSE(cap.isStillCurrent(*fx));
    desktop->focus(field);
    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    EXPECT_FALSE(cap.isStillCurrent(*fx));
}

TEST_F(FieldCapabilityTest, ASessionStepsOnlyBeforeItsDeadlineAndWhileCurrent) {
    // The field stops being current when the focus moves to another one.
    const auto other = desktop->addTextField(window, QString());
    FieldEditSession session;
    session.target = {el(field), Cap::classify(*fx), fx.get()};
    session.deadline = scheduler().clock().uptime() + FieldEditSession::kLifetime;
    EXPECT_TRUE(session.mayProceed(QStringLiteral("x")));
    desktop->focus(other);
    EXPECT_FALSE(session.mayProceed(QStringLiteral("marker_set")));
    EXPECT_EQ(
        session.result,
        (FieldEditResult{FieldEditResult::RefusedUnchanged{QStringLiteral("session_reval_marker_set")}}));
    desktop->focus(field);
    scheduler().advance(FieldEditSession::kLifetime);
    EXPECT_FALSE(session.mayProceed(QStringLiteral("marker_set")));
    EXPECT_EQ(
        session.result,
        (FieldEditResult{FieldEditResult::RefusedUnchanged{QStringLiteral("session_deadline_marker_set")}}));
}

} // namespace zv::test
