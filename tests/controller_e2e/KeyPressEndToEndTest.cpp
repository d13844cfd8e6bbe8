// A whole dictation from the key press to the text field: the press is admitted and starts the
// stream, the service answers the release's finalize with the final text, the clean-up comes back
// over HTTP, and the field's application takes the paste; the dictation is kept in the history and
// reports its end once.

#include "KeyFlowFixture.h"
#include "support/ControllerState.h"

#include "persistence/SqliteDatabase.h"

#include "../delivery/LiveFixture.h"

#include <QJsonArray>

namespace zv {

using namespace std::chrono_literals;

namespace detail_KeyPressEndToEndTest {

class KeyPressFlow : public test::KeyFlowFixture {
protected:
    void SetUp() override {
        KeyFlowFixture::SetUp();
        paste.frontPid = 100;
        target = std::make_unique<test::SimPasteTarget>(desktop, paste, *fx);
    }
    void TearDown() override {
        target.reset();
        KeyFlowFixture::TearDown();
    }
    // The service's answer to the finalize: the whole utterance as final tokens, then the end mark.
    // With `committed`, the text also comes as the segment's final text.
    void answerFinalize(const QString& text, bool committed = false) {
        const QJsonArray tokens{
            QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("is_final"), true}},
            QJsonObject{{QStringLiteral("text"), QStringLiteral("<fin>")},
                        {QStringLiteral("is_final"), true}}};
        QJsonObject answer{{QStringLiteral("tokens"), tokens}};
        if (committed)
            answer.insert(QStringLiteral("final_text"), text);
        service().onStreamText(
            QStringLiteral("\"finalize\""),
            {{dev::WsMessage::text(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)))},
             std::nullopt});
    }

    std::unique_ptr<test::SimPasteTarget> target;
};

} // namespace detail_KeyPressEndToEndTest

using KeyPressFlow = detail_KeyPressEndToEndTest::KeyPressFlow;

TEST_F(KeyPressFlow, SpokenTextIsCleanedUpTypedIntoTheFocusedFieldKeptAndReportedOnce) {
    desktop->setValue(field, QStringLiteral("Liebe Grüße: "));
    desktop->setSelection(field, 13, 0);
    answerFinalize(QStringLiteral("bis morgen dann"));
    answerCleanup(QStringLiteral("Bis morgen dann."));

    ASSERT_NO_FATAL_FAILURE(dictateByKey(2s));
    drive([&] { return desktop->value(field).contains(QStringLiteral("Bis morgen dann.")); });
    EXPECT_EQ(desktop->value(field).trimmed(), QStringLiteral("Liebe Grüße: Bis morgen dann."));

    const auto bodies = cleanupBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(test::current(c).outcome().rawResult, QStringLiteral("bis morgen dann"));
    const auto row = historyRow(QStringLiteral("Bis morgen dann."));
    ASSERT_TRUE(row);
    // The row keeps the raw text a refinement starts from, and the microphone's levels.
    auto db = SqliteDatabase::open(support + QStringLiteral("/history.sqlite"));
    ASSERT_TRUE(db);
    auto columns =
        db->prepare(QStringLiteral("SELECT raw_anchored, audio_metrics FROM dictation WHERE id=?1;"));
    ASSERT_TRUE(columns);
    columns->bind(1, row->id);
    ASSERT_EQ(columns->step(), 100 /* SQLITE_ROW */);
    EXPECT_EQ(columns->columnText(0), QStringLiteral("bis morgen dann"));
    const std::optional<QString> metrics = columns->columnText(1);
    ASSERT_TRUE(metrics);
    const QJsonObject levels = QJsonDocument::fromJson(metrics->toUtf8()).object();
    EXPECT_EQ(levels.value(QStringLiteral("mv")), QJsonValue(3)) << metrics->toStdString();
    EXPECT_TRUE(levels.value(QStringLiteral("blocks")).isDouble()) << metrics->toStdString();
    EXPECT_TRUE(levels.value(QStringLiteral("transport")).isString()) << metrics->toStdString();
    drive([&] { return session->phase() == DictationSession::Phase::idle; });
    test::scheduler().advance(2s);
    EXPECT_EQ(dictationEndRows(), 1);
    EXPECT_TRUE(posted.empty());
}

// Live output: the finalize's answer commits the utterance as one segment, which is typed into
// the focused field as it comes, without a clean-up.
TEST_F(KeyPressFlow, InLiveOutputTheCommittedSegmentIsTypedIntoTheField) {
    test::liveDriver(c).installLiveCallbacks(*session); // as the application wires its session
    settings->setDirectOutput(true);
    desktop->setValue(field, QStringLiteral("Liebe Grüße: "));
    desktop->setSelection(field, 13, 0);
    answerFinalize(QStringLiteral("bis morgen dann"), true);

    ASSERT_NO_FATAL_FAILURE(dictateByKey(2s));
    drive([&] { return desktop->value(field).contains(QStringLiteral("bis morgen dann")); });
    EXPECT_EQ(desktop->value(field).trimmed(), QStringLiteral("Liebe Grüße: bis morgen dann"));
}

} // namespace zv
