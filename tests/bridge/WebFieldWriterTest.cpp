#include "bridge/WebFieldWriter.h"

#include "foundation/Json.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

using test::scheduler;

namespace detail_WebFieldWriterTest {

WebFieldTarget target(bool safari = false) {
    return {.connectionID = QUuid::createUuid(),
            .run = 7,
            .tabID = 12,
            .frameID = 3,
            .documentID = QStringLiteral("doc-1"),
            .token = QStringLiteral("tok"),
            .safari = safari};
}

QJsonObject obj(const char* text) {
    return json::parseObject(QByteArray(text)).value_or(QJsonObject());
}

// A bridge stand-in that records requests and answers with a scripted result.
struct ScriptedSend final : BrowserRequests {
    std::vector<std::pair<QByteArray, double>> requests;
    std::optional<BrowserSendResult> answer; // none: never answers
    void send(const QByteArray& m, BrowserConnectionID, double timeout, Completion done) override {
        requests.emplace_back(m, timeout);
        if (answer)
            done(*answer);
    }
    // For a writer that does not outlive this stand-in.
    std::shared_ptr<BrowserRequests> handle() { return {std::shared_ptr<void>(), this}; }
};

} // namespace detail_WebFieldWriterTest

using detail_WebFieldWriterTest::obj;
using detail_WebFieldWriterTest::ScriptedSend;
using detail_WebFieldWriterTest::target;
using R = WebWriteResult;

TEST(WebFieldWriter, WriteRepliesAreClassified) {
    struct Case {
        const char* reply;
        WebWriteResult expected;
    };
    const Case cases[] = {
        {R"({"result":"accepted","before":"abc","selectionLength":0,"path":"setRangeText"})",
         {R::Confirmed{QStringLiteral("abc"), WebWritePath::setRangeText}}},
        {R"({"result":"accepted","before":"abc","selectionLength":0,"path":"execCommand"})",
         {R::Confirmed{QStringLiteral("abc"), WebWritePath::execCommand}}},
        {R"({"result":"accepted","before":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","selectionLength":0,"path":"execCommand"})",
         {R::Unclear{}}},
        {R"({"result":"accepted","before":"abc","selectionLength":1,"path":"execCommand"})", {R::Unclear{}}},
        {R"({"result":"accepted","before":"abc","selectionLength":0,"path":"insertText"})", {R::Unclear{}}},
        {R"({"result":"accepted","selectionLength":0,"path":"execCommand"})", {R::Unclear{}}},
        {R"({"result":"not_sent","reason":"busy"})", {R::NotSent{QStringLiteral("busy")}}},
        {R"({"result":"not_sent","reason":"timeout"})", {R::Unclear{}}},
        {R"({"result":"invalid","reason":"tab_closed"})", {R::Invalid{QStringLiteral("tab_closed")}}},
        {R"({"result":"invalid","reason":"whatever"})", {R::Invalid{QStringLiteral("unknown")}}},
        {R"({"result":"invalid"})", {R::Unclear{}}},
        {R"({"result":"duplicate","original":{"result":"not_sent","reason":"expired"}})",
         {R::NotSent{QStringLiteral("expired")}}},
        {R"({"result":"duplicate","original":{"result":"duplicate","original":{"result":"not_sent","reason":"expired"}}})",
         {R::Unclear{}}},
        {R"({"result":"duplicate"})", {R::Unclear{}}},
        {R"({"result":5})", {R::Unclear{}}},
        {R"({})", {R::Unclear{}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebFieldWriter::parseWriteReply(obj(c.reply)), c.expected) << c.reply;
}

TEST(WebFieldWriter, ContextRepliesAreClassified) {
    using S = WebFieldWriter::StartContext;
    const QString long201(201, QLatin1Char('a'));
    struct Case {
        QByteArray reply;
        S expected;
    };
    const Case cases[] = {
        {R"({"result":"ok","before":"ab","after":"c","selectionLength":2})",
         S::ok({QStringLiteral("ab"), QStringLiteral("c"), 2})},
        {R"({"result":"invalid","reason":""})", S::invalid()},
        {R"({"result":"invalid"})", S::unavailable()},
        {R"({"result":"ok","before":"ab","after":"c","selectionLength":-1})", S::unavailable()},
        {QByteArray(R"({"result":"ok","before":"","after":")") + long201.toUtf8() +
             R"(","selectionLength":0})",
         S::unavailable()},
        {"[1]", S::unavailable()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebFieldWriter::parseContextReply(json::parseObject(c.reply).value_or(QJsonObject())),
                  c.expected)
            << c.reply.constData();
}

TEST(WebFieldWriter, WriteBuildsTheRequestMapsFailuresAndLogs) {
    ScriptedSend bridge;
    WebFieldWriter writer(target(), bridge.handle());

    // No context: not sent, nothing on the wire, nothing logged.
    std::optional<WebWriteResult> result;
    writer.write(QStringLiteral("x"), std::nullopt, [&](WebWriteResult r) { result = r; });
    scheduler().settle();
    EXPECT_EQ(result, (WebWriteResult{R::NotSent{QStringLiteral("context_changed")}}));
    EXPECT_TRUE(bridge.requests.empty());
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("web_write")));

    // The before text is cut to its last 64 units without starting on half a pair.
    const QString before =
        QStringLiteral("x") + QString(QChar(0xD83D)) + QString(QChar(0xDE00)) + QString(63, QLatin1Char('b'));
    bridge.answer =
        BrowserMessage{R"({"result":"accepted","before":"abc","selectionLength":0,"path":"setRangeText"})"};
    writer.write(QStringLiteral("hello"), WebContext{before, QString(), 0},
                 [&](WebWriteResult r) { result = r; });
    scheduler().settle();
    EXPECT_EQ(result, (WebWriteResult{R::Confirmed{QStringLiteral("abc"), WebWritePath::setRangeText}}));
    ASSERT_EQ(bridge.requests.size(), 1u);
    EXPECT_EQ(bridge.requests[0].second, 2.0);
    const QJsonObject sent = *json::parseObject(bridge.requests[0].first);
    EXPECT_EQ(sent.value(u"type").toString(), QStringLiteral("write"));
    EXPECT_EQ(sent.value(u"token").toString(), QStringLiteral("tok"));
    EXPECT_EQ(sent.value(u"tabId").toInteger(), 12);
    EXPECT_EQ(sent.value(u"frameId").toInteger(), 3);
    EXPECT_EQ(sent.value(u"documentId").toString(), QStringLiteral("doc-1"));
    EXPECT_EQ(sent.value(u"deadline").toInteger() - sent.value(u"sentAt").toInteger(), 1500);
    EXPECT_EQ(sent.value(u"text").toString(), QStringLiteral("hello"));
    EXPECT_EQ(sent.value(u"writeID").toString().size(), 36);
    EXPECT_FALSE(sent.contains(u"id"));
    EXPECT_FALSE(sent.contains(u"instance"));
    const QString expectBefore = sent.value(u"expect").toObject().value(u"before").toString();
    EXPECT_EQ(expectBefore, QString(63, QLatin1Char('b')));
    EXPECT_EQ(sent.value(u"expect").toObject().value(u"selectionLength").toInteger(), 0);
    scheduler().settle();
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Diag"), QStringLiteral("web_write")));
    for (const char* field : {"result=accepted", "reason=none", "browser=chrome", "ms="})
        EXPECT_TRUE(test::logs().containsAnywhere(QString::fromLatin1(field))) << field;

    struct Case {
        BrowserBridgeFailure failure;
        WebWriteResult expected;
    };
    const Case failures[] = {
        {BrowserBridgeFailure::busy, {R::NotSent{QStringLiteral("busy")}}},
        {BrowserBridgeFailure::connectionLost, {R::Unclear{}}},
        {BrowserBridgeFailure::timedOut, {R::Unclear{}}},
        {BrowserBridgeFailure::notReady, {R::NotSent{QStringLiteral("unreachable")}}},
        {BrowserBridgeFailure::unsupportedProtocol, {R::NotSent{QStringLiteral("unreachable")}}},
        {BrowserBridgeFailure::connectionLostBeforeSend, {R::NotSent{QStringLiteral("unreachable")}}},
        {BrowserBridgeFailure::invalidRequest, {R::NotSent{QStringLiteral("rejected")}}},
        {BrowserBridgeFailure::expiredBeforeSend, {R::NotSent{QStringLiteral("expired")}}},
    };
    for (const Case& c : failures) {
        bridge.answer = c.failure;
        writer.write(QStringLiteral("x"), WebContext{}, [&](WebWriteResult r) { result = r; });
        scheduler().settle();
        EXPECT_EQ(result, c.expected) << int(c.failure);
    }
    // Bytes that are not an object: unclear for a write, unavailable for a context read.
    bridge.answer = BrowserMessage{"[1]"};
    writer.write(QStringLiteral("x"), WebContext{}, [&](WebWriteResult r) { result = r; });
    std::optional<WebFieldWriter::StartContext> context;
    writer.readContext([&](WebFieldWriter::StartContext c) { context = c; });
    scheduler().settle();
    EXPECT_EQ(result, (WebWriteResult{R::Unclear{}}));
    EXPECT_EQ(context, WebFieldWriter::StartContext::unavailable());
}

TEST(WebFieldWriter, StartContextWaitsItsBudgetOnly) {
    for (bool safari : {false, true}) {
        ScriptedSend bridge;
        WebFieldWriter writer(target(safari), bridge.handle());
        EXPECT_EQ(writer.startContext(), WebFieldWriter::StartContext::unavailable());
        ASSERT_EQ(bridge.requests.size(), 1u);
        EXPECT_EQ(bridge.requests[0].second, safari ? 0.3 : 0.15);
        EXPECT_EQ(json::parseObject(bridge.requests[0].first)->value(u"type").toString(),
                  QStringLiteral("context"));
    }
    ScriptedSend answering;
    answering.answer = BrowserMessage{R"({"result":"ok","before":"a","after":"b","selectionLength":0})"};
    WebFieldWriter writer(target(), answering.handle());
    EXPECT_EQ(writer.startContext(),
              WebFieldWriter::StartContext::ok({QStringLiteral("a"), QStringLiteral("b"), 0}));
}

TEST(WebFieldWriter, FittingPrefixCutsOnScalarsAndWhiteSpace) {
    ScriptedSend bridge;
    WebFieldWriter writer(target(true), bridge.handle());
    const WebContext context{QStringLiteral("before"), QString(), 0};
    EXPECT_EQ(writer.fittingPrefix(QStringLiteral("short text"), context), QStringLiteral("short text"));

    const auto measure = [](const QString& text) { return text.toUtf8().size(); };
    // Words: the longest fitting prefix that ends in white space.
    QString words;
    while (measure(words) < 70000)
        words += QStringLiteral("word ");
    const auto cut = writer.fittingPrefix(words, context);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->endsWith(QLatin1Char(' ')));
    EXPECT_LT(measure(*cut), 65532);
    EXPECT_GT(measure(*cut), 64000);
    EXPECT_FALSE(writer.fittingPrefix(*cut + QStringLiteral("word "), context) ==
                 *cut + QStringLiteral("word "));
    // The prefix fits one frame with everything the bridge adds, even a long escaped instance.
    bridge.answer = BrowserBridgeFailure::timedOut;
    writer.write(*cut, context, [](WebWriteResult) {});
    ASSERT_EQ(bridge.requests.size(), 1u);
    QJsonObject framed = *json::parseObject(bridge.requests[0].first);
    framed.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    framed.insert(QStringLiteral("instance"), QString(64, QChar(0x0001)));
    EXPECT_TRUE(BrowserFrames::frame(QJsonDocument(framed).toJson(QJsonDocument::Compact), true));

    // No white space: the longest prefix; surrogate pairs never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString pairs;
    for (int i = 0; i < 17000; ++i)
        pairs += emoji;
    const auto pairCut = writer.fittingPrefix(pairs, context);
    ASSERT_TRUE(pairCut);
    EXPECT_EQ(pairCut->size() % 2, 0);
    EXPECT_TRUE(pairCut->back().isLowSurrogate());
    EXPECT_GT(pairCut->size(), 32000);

    // CR LF is not split: a cut right after CR moves before it.
    const qsizetype full = pairCut->size() / 2;
    QString crlf = pairs.left((full - 1) * 2) + QStringLiteral("\r\n") + pairs.left(20);
    const auto crlfCut = writer.fittingPrefix(crlf, context);
    ASSERT_TRUE(crlfCut);
    EXPECT_FALSE(crlfCut->endsWith(QLatin1Char('\r')));
}

} // namespace zv
