#include "FieldFixture.h"

#include "fields/InsertionTarget.h"

namespace zv::test {

using InsertionTargetTest = FieldFixture;
using M = InsertionTarget::Match;
using A = InsertionTarget::Anchor;

TEST_F(InsertionTargetTest, CaptureRecordsFieldAndSelection) {
    desktop->setSelection(field, 2, 1);
    auto t = captureInsertionTarget(*fx, std::nullopt);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->app.pid, 100);
    EXPECT_EQ(t->pasteElement, el(field));
    EXPECT_EQ(t->pasteSource, PasteFocusSource::direct);
    EXPECT_EQ(t->position, (SelectionPosition{SelectionPosition::Kind::range, 2, 1}));
    EXPECT_TRUE(t->singleLine);
    // Never our own windows.
    desktop->addApplication(1, QStringLiteral("zelvan"));
    EXPECT_FALSE(captureInsertionTarget(*fx, running(1)));
}

TEST_F(InsertionTargetTest, CheckNamesWhatChanged) {
    const auto t = *captureInsertionTarget(*fx, std::nullopt);
    EXPECT_EQ(checkInsertionTarget(*fx, t, true), (InsertionTarget::Check{M::same, A::same}));

    desktop->setSelection(field, 1, 0);
    EXPECT_EQ(checkInsertionTarget(*fx, t, true), (InsertionTarget::Check{M::changed, A::position}));
    EXPECT_EQ(checkInsertionTarget(*fx, t, false), (InsertionTarget::Check{M::same, A::same}));

    const auto other = desktop->addTextField(window);
    desktop->focus(other);
    EXPECT_EQ(checkInsertionTarget(*fx, t, false), (InsertionTarget::Check{M::changed, A::paste}));

    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    desktop->setFrontmost(200);
    EXPECT_EQ(checkInsertionTarget(*fx, t, false), (InsertionTarget::Check{M::changed, A::app}));
    desktop->setFrontmost(std::nullopt);
    EXPECT_EQ(checkInsertionTarget(*fx, t, false), (InsertionTarget::Check{M::unknown, A::noApp}));
    desktop->setFrontmost(100);
    desktop->terminate(100);
    desktop->setFrontmost(100);
    EXPECT_EQ(checkInsertionTarget(*fx, t, false).match, M::unknown); // an ended app is never in front
}

TEST_F(InsertionTargetTest, RangeToMarkerSelectionCountsAsMoved) {
    const auto web = desktop->addTextField(window, QStringLiteral("abc"), QStringLiteral("AXTextArea"));
    desktop->focus(web);
    const auto t = *captureInsertionTarget(*fx, std::nullopt);
    desktop->setError(web, QStringLiteral("AXSelectedTextRange"), ax::kNoValue);
    desktop->setMarkers(web, true);
    desktop->set(web, QStringLiteral("AXSelectedTextMarkerRange"),
                 AXTextMarkerRange{AXTextMarker{el(web).path, 3}, AXTextMarker{el(web).path, 3}});
    EXPECT_EQ(checkInsertionTarget(*fx, t, true), (InsertionTarget::Check{M::changed, A::position}));
}

namespace detail_InsertionTargetTest {
Task<> checkDrift(FieldTextAccessor* fx, InsertionTarget t, std::optional<bool>* out) {
    auto pending = checkInsertionTargetWithTimeout(*fx, t, InsertionTarget::Path::live, QStringLiteral("D1"));
    *out = co_await std::move(pending);
}
} // namespace detail_InsertionTargetTest

TEST_F(InsertionTargetTest, DriftInsideTheFrontApplicationIsReported) {
    TaskScope scope;
    const auto t = *captureInsertionTarget(*fx, std::nullopt);
    const auto other = desktop->addTextField(window);
    desktop->focus(other);
    std::optional<bool> drift;
    scope.start(detail_InsertionTargetTest::checkDrift(fx.get(), t, &drift));
    scheduler().settle();
    EXPECT_EQ(drift, true);
    EXPECT_TRUE(logs().containsAnywhere(QStringLiteral("target_drift")));

    // After an application switch the same change is not a drift.
    desktop->addApplication(200, QStringLiteral("org.example.Other"));
    desktop->setFrontmost(200);
    drift.reset();
    scope.start(detail_InsertionTargetTest::checkDrift(fx.get(), t, &drift));
    scheduler().settle();
    EXPECT_EQ(drift, false);
}

TEST_F(InsertionTargetTest, ReadbackWithAndWithoutEndSpace) {
    desktop->setSelection(field, 5, 0);
    auto rb = makeInsertionReadback(*fx, el(field), QStringLiteral(" world"));
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->expected, QStringLiteral("Hello world"));
    struct Case {
        QString shown;
        bool space;
        InsertionReadback::Observation expected;
    };
    using O = InsertionReadback::Observation;
    for (const Case& c : {Case{QStringLiteral("Hello world"), false, O::confirmed},
                          Case{QStringLiteral("Hello world "), true, O::confirmed},
                          Case{QStringLiteral("Hello "), true, O::unchanged},
                          Case{QStringLiteral("Hello"), true, O::unchanged},
                          Case{QStringLiteral("Hello "), false, O::changed},
                          Case{QStringLiteral("Help"), true, O::changed}}) {
        SCOPED_TRACE(c.shown.toStdString());
        desktop->setValue(field, c.shown);
        EXPECT_EQ(observeReadback(*fx, *rb, c.space), c.expected);
    }
    // A hung application answers too late: unavailable, and the caller waited no longer than its budget.
    desktop->setLatency(100, std::chrono::seconds(1));
    EXPECT_EQ(observeReadback(*fx, *rb, false), O::unavailable);
}

TEST_F(InsertionTargetTest, ReadbackRefusals) {
    const auto web = desktop->addTextField(window, QStringLiteral("a\nb"), QStringLiteral("AXTextArea"));
    desktop->set(web, QStringLiteral("AXDOMIdentifier"), QStringLiteral("note"));
    EXPECT_FALSE(makeInsertionReadback(*fx, el(web), QStringLiteral("x")));
    const auto password =
        desktop->addTextField(window, QStringLiteral("pw"), QStringLiteral("AXSecureTextField"));
    EXPECT_FALSE(makeInsertionReadback(*fx, el(password), QStringLiteral("x")));
    desktop->setSelection(field, 0, 5);
    EXPECT_FALSE(makeInsertionReadback(*fx, el(field), QStringLiteral("Hello"))); // changes nothing
}

TEST_F(InsertionTargetTest, FieldContextOutcomes) {
    desktop->setValue(field, QStringLiteral("Dear Anna, thanks"));
    desktop->setSelection(field, 10, 0);
    auto c = fieldContext(*fx, 4, 3, std::nullopt);
    EXPECT_EQ(c.outcome, QStringLiteral("classic"));
    EXPECT_EQ(c.before, QStringLiteral("nna,"));
    EXPECT_EQ(c.after, QStringLiteral(" th"));
    EXPECT_EQ(c.focus, QStringLiteral("direct"));

    // Caret at 0 in a native field: the text after is real unless it looks like the placeholder.
    desktop->setSelection(field, 0, 0);
    EXPECT_EQ(fieldContext(*fx, 4, 3, std::nullopt).outcome, QStringLiteral("classic"));
    desktop->set(field, QStringLiteral("AXPlaceholderValue"), QStringLiteral("Dear"));
    EXPECT_EQ(fieldContext(*fx, 4, 3, std::nullopt).outcome, QStringLiteral("classic_phantom"));

    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    EXPECT_EQ(fieldContext(*fx, 4, 3, std::nullopt).outcome, QStringLiteral("subrole_gate"));
    const auto password =
        desktop->addTextField(window, QStringLiteral("pw"), QStringLiteral("AXSecureTextField"));
    desktop->focus(password);
    EXPECT_EQ(fieldContext(*fx, 4, 3, std::nullopt).outcome, QStringLiteral("role_gate"));
    EXPECT_EQ(fieldContext(*fx, 4, 3, el(field)).outcome, QStringLiteral("not_source"));
}

TEST_F(InsertionTargetTest, FieldContextInWebContentUsesMarkers) {
    const auto web =
        desktop->addTextField(window, QStringLiteral("one two three"), QStringLiteral("AXWebArea"));
    desktop->setMarkers(web, true);
    desktop->setSelection(web, 4, 3);
    desktop->setError(web, QStringLiteral("AXSelectedTextRange"), ax::kNoValue);
    desktop->set(web, QStringLiteral("AXEditableAncestor"), el(web));
    desktop->focus(web);
    auto c = fieldContext(*fx, 3, 3, std::nullopt);
    EXPECT_EQ(c.outcome, QStringLiteral("marker"));
    EXPECT_EQ(c.before, QStringLiteral("ne "));
    EXPECT_EQ(c.after, QStringLiteral(" th"));
}

// Caret context over "ab\ncd" in applications that count line breaks and that skip them.
TEST_F(InsertionTargetTest, CaretContextMapsIndexesAcrossLineBreaks) {
    struct Case {
        bool skips;
        std::int64_t caret;
        std::optional<QString> before;
        std::optional<QString> after;
    };
    const QString lf = QStringLiteral("\n");
    for (const Case& c :
         {Case{true, 3, QStringLiteral("c"), QStringLiteral("d")}, Case{true, 2, lf, std::nullopt},
          Case{false, 3, lf, QStringLiteral("c")}, Case{false, 2, QStringLiteral("b"), lf},
          Case{false, 1, QStringLiteral("a"), QStringLiteral("b")}}) {
        SCOPED_TRACE(testing::Message() << c.skips << " " << c.caret);
        desktop->setValue(field, QStringLiteral("ab\ncd"));
        desktop->setSkipsLineBreaks(field, c.skips);
        desktop->setSelection(field, c.caret, 0);
        auto ctx = caretContext(*fx);
        ASSERT_TRUE(ctx);
        EXPECT_EQ(ctx->before, c.before);
        EXPECT_EQ(ctx->after, c.after);
    }
}

TEST_F(InsertionTargetTest, CaretContextSkipsBlanksAndFallsBack) {
    desktop->setValue(field, QStringLiteral("Hi.\u200B  x"));
    desktop->setSelection(field, 5, 0);
    auto ctx = caretContext(*fx);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->before, QStringLiteral(" "));
    EXPECT_EQ(ctx->lastNonSpaceBefore, QStringLiteral("."));
    EXPECT_EQ(ctx->firstNonSpaceAfter, QStringLiteral("x"));

    // Without a readable value the field context around the caret serves.
    desktop->setError(field, QStringLiteral("AXValue"), ax::kNoValue);
    ctx = caretContext(*fx);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->lastNonSpaceBefore, QStringLiteral("."));
    EXPECT_EQ(ctx->after, QStringLiteral(" "));
    // So it does when the caret is read on the snapshot queue itself, as the delivery reads it.
    FieldTextAccessor* accessor = fx.get();
    const auto onQueue = fx->snapshotRead<std::optional<CaretContext>>(
        std::chrono::milliseconds(250), [accessor] { return caretContext(*accessor); });
    ASSERT_TRUE(onQueue);
    EXPECT_EQ(*onQueue, ctx);
}

TEST(InsertionTargetAnchor, TextFormsRoundTrip) {
    for (int i = 0; i <= int(A::timeout); ++i)
        EXPECT_EQ(InsertionTarget::anchorFromText(InsertionTarget::anchorText(A(i))), A(i));
    EXPECT_EQ(InsertionTarget::anchorText(A::pasteSource), QStringLiteral("paste_source"));
    EXPECT_FALSE(InsertionTarget::anchorFromText(QStringLiteral("nope")));
}

} // namespace zv::test
