// Live delivery into a web field through the owner's web writer, answered by a scripted page.

#include "delivery/DirectDictationCoordinator.h"
#include "foundation/MainQueue.h"
#include "support/CoordinatorFakes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <deque>

namespace zv::test {

using namespace Qt::StringLiterals;

namespace detail_LiveWebTest {

// A page field: writes land in `value` unless an answer is scripted for them; answers arrive on
// the main queue like the bridge's.
struct ScriptedPage {
    QString value;
    QString after;
    std::deque<WebWriteResult> script;
    QStringList writes;
    int contextReads = 0;

    void attach(DirectDictationCoordinator& c) {
        auto& field = fakeOf<FakeDeliveryWebField>(c);
        field.on.write = [this](const QString& text, const std::optional<WebContext>&, bool,
                                std::function<void(WebWriteResult)> done) {
            writes << text;
            std::optional<WebWriteResult> answer;
            if (!script.empty()) {
                answer = script.front();
                script.pop_front();
            } else {
                value += text;
                answer = WebWriteResult{WebWriteResult::Confirmed{value, WebWritePath::execCommand}};
            }
            MainQueue::instance().post([done, answer] { done(*answer); });
        };
        field.on.readContext = [this](std::function<void(std::optional<WebContext>)> done) {
            ++contextReads;
            const WebContext context{value, after, 0};
            MainQueue::instance().post([done, context] { done(context); });
        };
    }
    // The text around the caret as the owner knows it at the start.
    live::Setup setup(bool singleLine = false) const {
        live::Setup setup;
        setup.webContext = WebContext{value, after, 0};
        setup.webSingleLine = singleLine;
        return setup;
    }
};

WebWriteResult notSent(const QString& reason) {
    return WebWriteResult{WebWriteResult::NotSent{reason}};
}

} // namespace detail_LiveWebTest

using detail_LiveWebTest::notSent;
using detail_LiveWebTest::ScriptedPage;

class LiveWeb : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // A delivery into the page, which is `singleLine`; what it hands its completion is kept in
    // `ends`, how it ended in `outcomes`.
    void start(bool singleLine = false) {
        coordinator = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers,
                                                         page.setup(singleLine));
        page.attach(*coordinator);
        fakeOf<FakeDeliveryLateRescue>(*coordinator).on.handBack = [this](const QString& t, bool) {
            rescues << t;
        };
        coordinator->whenComplete([this](const LiveDeliverySummary& end) {
            ends.push_back(end);
            outcomes.push_back(*end.outcome);
        });
        fakeOf<FakeDeliveryWebField>(*coordinator).on.recordInsert = [this](const QString& t, WebWritePath) {
            records << t;
        };
    }
    static void advance(double seconds) {
        scheduler().advance(std::chrono::round<Duration>(std::chrono::duration<double>(seconds)));
    }

    ScriptedPage page;
    std::shared_ptr<DirectDictationCoordinator> coordinator;
    QStringList rescues;
    QStringList records;
    std::vector<LiveDeliverySummary> ends;
    std::vector<live::DeliveryOutcome> outcomes;
};

TEST_F(LiveWeb, LongBlockGoesInFittingPiecesIntoOneTypedBlock) {
    fakeOf<FakeDeliveryWebField>(*coordinator).on.fittingPrefix =
        [](const QString& text, const std::optional<WebContext>&) { return std::optional(text.left(10)); };
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    scheduler().settle();
    const QString longBlock = u"abcdefghij klmnopqrstuvwx"_s; // 25 characters, 26 with the space
    coordinator->submitSegment(longBlock, 1, false);
    scheduler().settle();
    EXPECT_EQ(page.value, u"Hallo abcdefghij klmnopqrstuvwx"_s);
    EXPECT_EQ(page.writes, (QStringList{u"Hallo"_s, u" abcdefghi"_s, u"j klmnopqr"_s, u"stuvwx"_s}));
    // The pieces make one typed block: one record of the insert, amended piece by piece.
    EXPECT_EQ(records, (QStringList{u"Hallo"_s, u" abcdefghi"_s}));

    // The end space is an optional write that adds no typed block.
    const auto summary = coordinator->finish(true);
    scheduler().settle();
    EXPECT_EQ(page.value, u"Hallo abcdefghij klmnopqrstuvwx "_s);
    EXPECT_EQ(records.size(), 2);
    EXPECT_TRUE(summary.collected.isEmpty());
    ASSERT_EQ(outcomes, std::vector{live::DeliveryOutcome::completed});
    EXPECT_EQ(ends.back().webResult, WebResult::delivered);
    const auto& diagS4 = ends.back().diagS4;
    ASSERT_EQ(diagS4.size(), 2U);
    EXPECT_EQ(diagS4[1].inserted, u" abcdefghij klmnopqrstuvwx"_s);
}

TEST_F(LiveWeb, BusyPageIsAskedAgainOnceAfterAContextReread) {
    page.script = {notSent(u"busy"_s)};
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    scheduler().settle();
    EXPECT_EQ(page.value, QString());
    advance(0.29);
    EXPECT_EQ(page.contextReads, 0);
    advance(0.01);
    EXPECT_EQ(page.contextReads, 1);
    EXPECT_EQ(page.value, u"Hallo"_s);

    // Busy twice: delivery ends, the piece and the rest wait for the final delivery.
    fakeOf<FakeDeliveryWebField>(*coordinator).on.fittingPrefix =
        [](const QString& text, const std::optional<WebContext>&) { return std::optional(text.left(4)); };
    page.script = {notSent(u"busy"_s), notSent(u"busy"_s)};
    coordinator->submitSegment(u"Welt da"_s, 1, false);
    advance(0.5);
    const auto summary = coordinator->finish(false);
    EXPECT_EQ(summary.endReason, live::EndReason::focusLost);
    EXPECT_EQ(summary.collected, u" Welt da"_s) << "the piece and the rest";
}

TEST_F(LiveWeb, ExpiredWriteIsResentOnceAtOnce) {
    page.script = {notSent(u"expired"_s)};
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    scheduler().settle();
    EXPECT_EQ(page.writes, (QStringList{u"Hallo"_s, u"Hallo"_s}));
    EXPECT_EQ(page.value, u"Hallo"_s);
    page.script = {notSent(u"expired"_s), notSent(u"expired"_s)};
    coordinator->submitSegment(u"Welt"_s, 1, false);
    scheduler().settle();
    const auto summary = coordinator->finish(false);
    EXPECT_EQ(summary.endReason, live::EndReason::focusLost);
    EXPECT_EQ(summary.collected, u" Welt"_s);
}

TEST_F(LiveWeb, SingleLineFieldJoinsLines) {
    start(true);
    coordinator->submitSegment(u"eins\n  zwei"_s, 0, false);
    scheduler().settle();
    EXPECT_EQ(page.value, u"eins zwei"_s);
}

TEST_F(LiveWeb, InvalidAndUnclearAnswersEndDelivery) {
    int invalidated = 0;
    fakeOf<FakeDeliveryWebField>(*coordinator).on.anchorInvalidated = [&] { ++invalidated; };
    page.script = {WebWriteResult{WebWriteResult::Invalid{u"gone"_s}}};
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    scheduler().settle();
    EXPECT_EQ(invalidated, 1);
    const auto invalid = coordinator->finish(false);
    EXPECT_EQ(invalid.endReason, live::EndReason::focusLost);
    EXPECT_EQ(invalid.collected, u"Hallo"_s);

    page = {};
    start();
    page.script = {WebWriteResult{WebWriteResult::Unclear{}}};
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    scheduler().settle();
    const auto unclear = coordinator->finish(false);
    EXPECT_EQ(unclear.endReason, live::EndReason::notFetched);
    EXPECT_EQ(unclear.delivery.webResult, WebResult::unconfirmed);
}

TEST_F(LiveWeb, CancelDuringAWriteWaitsForItsAnswer) {
    std::function<void(WebWriteResult)> pending;
    fakeOf<FakeDeliveryWebField>(*coordinator).on.write =
        [&](const QString&, const std::optional<WebContext>&, bool,
            std::function<void(WebWriteResult)> done) { pending = std::move(done); };
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    coordinator->submitSegment(u"Welt"_s, 1, false);
    ASSERT_TRUE(pending);
    coordinator->cancel(true);
    EXPECT_TRUE(outcomes.empty()) << "the write in flight decides";
    pending(notSent(u"closed"_s));
    EXPECT_EQ(rescues, QStringList{u"Hallo Welt"_s});
    EXPECT_EQ(outcomes, std::vector{live::DeliveryOutcome::cancelled});
    coordinator->cancel(true);
    EXPECT_EQ(outcomes.size(), 1U);
}

// The assistant takes the dictation over before anything was typed: the web field's delivery ends
// at once, and only once, while the coordinator goes on collecting for the assistant.
TEST_F(LiveWeb, AnAssistantTakingOverEndsTheWebDeliveryAtOnce) {
    int ended = 0;
    fakeOf<FakeDeliveryWebField>(*coordinator).on.deliveryEnded = [&] { ++ended; };
    coordinator->releaseWebForAssistant();
    EXPECT_EQ(ended, 0) << "not while it delivers for the field";
    ASSERT_TRUE(coordinator->beginAssistantCollecting());
    coordinator->releaseWebForAssistant();
    EXPECT_EQ(ended, 1);
    coordinator->submitSegment(u"Was heißt das"_s, 0, false);
    scheduler().settle();
    EXPECT_TRUE(page.writes.isEmpty());
    coordinator->finish(false);
    scheduler().settle();
    EXPECT_EQ(ended, 1);
}

TEST(LiveWebTypes, ResultsCompareByCaseAndValuesAndOptionalWritesOweNothing) {
    const WebWriteResult a{WebWriteResult::Confirmed{u"x"_s, WebWritePath::execCommand}};
    EXPECT_EQ(a, (WebWriteResult{WebWriteResult::Confirmed{u"x"_s, WebWritePath::execCommand}}));
    EXPECT_NE(a, (WebWriteResult{WebWriteResult::Confirmed{u"x"_s, WebWritePath::setRangeText}}));
    EXPECT_NE(WebWriteResult{WebWriteResult::NotSent{u"busy"_s}},
              WebWriteResult{WebWriteResult::Invalid{u"busy"_s}});
    live::WebOperation op;
    op.source = u"Hallo"_s;
    EXPECT_EQ(op.undeliveredText(), u"Hallo"_s);
    op.optional = true;
    EXPECT_EQ(op.undeliveredText(), QString());
}

} // namespace zv::test
