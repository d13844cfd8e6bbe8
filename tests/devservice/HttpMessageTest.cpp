#include "devservice/HttpMessage.h"

#include <gtest/gtest.h>

namespace zv::dev {

TEST(HttpMessage, ReadsRequestHead) {
    const QByteArray raw = "POST /api/v1/router.php?r=dictionary&action=learn&q=a%20b%26c HTTP/1.1\r\n"
                           "Host: 127.0.0.1\r\n"
                           "content-length: 4\r\n"
                           "X-Empty:\r\n"
                           "\r\n"
                           "body";
    auto head = parseRequestHead(raw);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->method, "POST");
    EXPECT_EQ(head->path, QStringLiteral("/api/v1/router.php"));
    EXPECT_EQ(head->query, (QueryItems{{QStringLiteral("r"), QStringLiteral("dictionary")},
                                       {QStringLiteral("action"), QStringLiteral("learn")},
                                       {QStringLiteral("q"), QStringLiteral("a b&c")}}));
    EXPECT_EQ(head->headLength, raw.size() - 4);
    EXPECT_EQ(head->contentLength, 4);
    EXPECT_EQ(headerValue(head->headers, "Content-Length"), "4");
    EXPECT_TRUE(head->keepAlive);
    EXPECT_FALSE(head->upgradeToWebSocket);
}

TEST(HttpMessage, HeadCases) {
    struct Case {
        const char* raw;
        std::optional<HeadError> error;
        bool keepAlive = true;
        bool upgrade = false;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n", HeadError::Incomplete},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", {}, false},
        {"GET / HTTP/1.0\r\n\r\n", {}, false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", {}, true},
        {"GET /stream HTTP/1.1\r\nConnection: keep-alive, Upgrade\r\nUpgrade: WebSocket\r\n\r\n",
         {},
         true,
         true},
        {"POST /stream HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nContent-Length: 0\r\n\r\n",
         {}},
        {"GET /x\r\n\r\n", HeadError::Malformed},
        {"GET x HTTP/1.1\r\n\r\n", HeadError::Malformed},
        {"GET / HTTP/1.1\r\nNoColon\r\n\r\n", HeadError::Malformed},
        {"GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n", HeadError::Malformed},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HeadError::Malformed},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", HeadError::Malformed},
        {"POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", HeadError::TooLarge},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HeadError::ChunkedBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        auto head = parseRequestHead(QByteArray(c.raw));
        if (c.error) {
            ASSERT_FALSE(head.has_value());
            EXPECT_EQ(head.error(), *c.error);
            continue;
        }
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(head->keepAlive, c.keepAlive);
        EXPECT_EQ(head->upgradeToWebSocket, c.upgrade);
    }

    const QByteArray huge = "GET / HTTP/1.1\r\nX: " + QByteArray(kMaxHeadBytes, 'a');
    ASSERT_FALSE(parseRequestHead(huge).has_value());
    EXPECT_EQ(parseRequestHead(huge).error(), HeadError::TooLarge);
}

TEST(HttpMessage, WritesResponse) {
    EXPECT_EQ(
        serializeResponse(404, {{"X-Trace", "7"}}, R"({"a":1})", true),
        "HTTP/1.1 404 Not Found\r\nX-Trace: 7\r\nContent-Length: 7\r\nContent-Type: application/json\r\n"
        "Connection: keep-alive\r\n\r\n{\"a\":1}");
    EXPECT_EQ(serializeResponse(204, {{"Content-Type", "text/plain"}}, {}, false),
              "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: "
              "close\r\n\r\n");
}

} // namespace zv::dev
