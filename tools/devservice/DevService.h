#pragma once
// The local development service: a real HTTP/1.1 and WebSocket peer on 127.0.0.1 that answers
// the client's router endpoint and speech stream from a script and records everything it gets.
//
// It runs on its own thread with its own event loop, so a test on the main thread talks to it
// over real loopback sockets exactly as the app talks to the service:
//
//   zv::dev::DevService service;
//   ASSERT_TRUE(service.start());                    // port 0: the system picks one
//   client.setBaseUrl(service.routerUrl());          // http://127.0.0.1:PORT/api/v1/router.php
//
// HTTP. Requests to the router path are routed by the query items `r` (resource) and `action`
// (empty = no action item). Each route has a queue of scripted answers, used one per request;
// when it is empty the route's default answers (setDefault), else 200 {"success":true}. A
// router request without `r` answers 404. Any other path answers from its own queue and default
// (scriptPath, setPathDefault), else 404. The edit-overrides document (kEditOverridesPath)
// answers an empty rule list unless scripted otherwise.
//
//   service.script("auth", "handoff", {.status = 401, .body = R"({"success":false})"});
//   service.script("usage", {}, {.delay = 200ms});          // answered after a real delay
//   service.script("llm", {}, {.stall = true});             // never answered: client time-out
//   service.setDefault("messages", {}, {.closeWithoutAnswer = true});
//       // a default rather than script(): Qt's network stack retries such a request once
//   service.setPathDefault("/update-policy.json", {.body = R"({"minimum":"1.0"})"});
//   service.script("usage", {}, {.heldUntil = "first"});     // answered when release("first") is called
//   service.release("first");   // also answers a request of that name arriving later
//   service.scriptPath("/stream/speak", {.chunks = {pcm.left(3), pcm.mid(3)},
//                                        .afterChunks = Response::AfterChunks::cut}); // lost mid-stream
//
// Without a script the "dictionary" routes keep a dictionary per bearer token (dictionaries(),
// DictionaryRoutes.h), and the service signs a user in as a browser would: its sign-in page
// (/login.php, /register.php, also under /en/) sends a fresh code to zelvantone://auth, and
// auth/handoff redeems that code once with the verifier of the page's code challenge (SignInRoutes.h).
//
// Every request is recorded (method, decoded path and query items, headers, body, arrival):
// bring real I/O to rest with scheduler().pumpUntil([&] { return service.requests().size() == 1; }).
//
// WebSocket. A GET with an Upgrade to websocket on /stream is handed to a WebSocket server;
// each handshake is recorded as a StreamConnection (id = position in streamConnections()), and
// every message received on it in order. Replies are scripted as rules that hold for every
// connection until clearStreamScript(): on connect, after the Nth received message, after each
// text message containing a substring. A reply sends messages and may then close with a code.
// refuseStream() answers the next handshake with an HTTP response instead of accepting it
// (`.stall = true`: never answers it); delayStream() accepts it late.
// sendToStream() and closeStream() act at once on a live connection:
//
//   service.onStreamText("\"finalize\"", {{WsMessage::text(R"({"type":"final"})")}, StreamClose{1000}});
//   service.refuseStream({.status = 401});
//   pumpUntil([&] { return service.streamConnections().size() == 1; });
//   service.sendToStream(0, WsMessage::bytes(pcm));
//
// Every method may be called from any thread; the answers are taken when a request arrives.

#include "devservice/HttpMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace zv::dev {

struct Response {
    int status = 200;
    Headers headers; // sent as given; Content-Length and Content-Type are added when missing
    QByteArray body;
    std::chrono::milliseconds delay{0}; // answer only after this much real time
    bool stall = false;                 // never answer; the connection stays open until the client leaves
    bool closeWithoutAnswer = false;    // close the connection instead of answering (after `delay`)
    QString heldUntil;                  // when set: answer only once release(heldUntil) has been called
    // A streamed answer: the head, then these pieces of the body in chunked transfer coding, each
    // written on its own (the body above is not sent). `afterChunks` says how it ends.
    std::vector<QByteArray> chunks;
    enum class AfterChunks { end, cut, silence };
    AfterChunks afterChunks = AfterChunks::end; // end the body; drop the connection; send nothing more
};

struct RecordedRequest {
    QByteArray method;
    QString path;
    QueryItems query;
    Headers headers;
    QByteArray body;
    std::chrono::steady_clock::time_point received;

    QString queryItem(const QString& name) const { return queryValue(query, name); }
    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
    QString resource() const { return queryItem(QStringLiteral("r")); }
    QString action() const { return queryItem(QStringLiteral("action")); }
};

struct WsMessage {
    bool binary = false;
    QByteArray data; // UTF-8 for a text message

    static WsMessage text(const QString& text) { return {false, text.toUtf8()}; }
    static WsMessage bytes(const QByteArray& data) { return {true, data}; }
    QString toText() const { return QString::fromUtf8(data); }
    bool operator==(const WsMessage&) const = default;
};

struct StreamClose {
    int code = 1000;
    QString reason;
    bool cut = false; // after the close frame, drop the connection without waiting for the reply
    bool operator==(const StreamClose&) const = default;
};

struct StreamReply {
    std::vector<WsMessage> messages;
    std::optional<StreamClose> close; // after the messages
};

struct StreamConnection {
    QString path;
    QueryItems query;
    Headers headers;
    bool accepted = false; // false: the handshake was refused by the script
    std::vector<WsMessage> received;
    bool open = false;
    std::optional<StreamClose> closedByService;
    std::optional<StreamClose> closedByClient; // the client's close frame (1006 when it just went away)

    // What the service made of the stream. The first message must be the configuration (a JSON
    // object in a text message); with "audioCodec":"opus" every binary message is a bundle the
    // service decodes with its own decoder, else raw PCM. Violations land in `faults`.
    QByteArray configuration;
    QStringList faults;
    int audioMessages = 0;
    std::vector<int> packetSamples; // samples of each decoded Opus packet
    QByteArray audio;               // the uplink audio as 16 kHz mono 16-bit PCM
    bool finalized = false;         // {"type":"finalize"} arrived
    std::optional<std::chrono::steady_clock::time_point> finalizedAt; // when it arrived

    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
};

class DictionaryBook;
class TextModuleLibrary;

class DevService {
public:
    inline static const QString kRouterPath = QStringLiteral("/api/v1/router.php");
    inline static const QString kStreamPath = QStringLiteral("/stream");
    inline static const QString kEditOverridesPath =
        QStringLiteral("/announcements/zelvantone-edit-overrides.json");

    DevService();
    ~DevService(); // stops
    DevService(const DevService&) = delete;
    DevService& operator=(const DevService&) = delete;

    // Listens on 127.0.0.1:port (0 = any free port) on a new thread; false if it cannot.
    bool start(quint16 port = 0);
    // Closes every connection and joins the thread. Safe to call twice.
    void stop();
    quint16 port() const;
    QUrl baseUrl() const;   // http://127.0.0.1:PORT
    QUrl routerUrl() const; // http://127.0.0.1:PORT/api/v1/router.php
    QUrl streamUrl() const; // ws://127.0.0.1:PORT/stream

    // HTTP script.
    void script(const QString& resource, const QString& action, Response response);
    void setDefault(const QString& resource, const QString& action, Response response);
    void scriptPath(const QString& path, Response response);
    void setPathDefault(const QString& path, Response response);
    // A standing answer made from the request; scripted answers and defaults go first. Runs on
    // the service thread.
    using Handler = std::function<Response(const RecordedRequest&)>;
    void setDefaultHandler(const QString& resource, const QString& action, Handler handler);
    void setPathHandler(const QString& path, Handler handler);

    // Sends every answer held under `name`, now and for requests still to come. Answers held
    // under different names can so be released in any order, independent of wall time.
    void release(const QString& name);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsFor(const QString& resource, const QString& action = {}) const;
    void clearRequests();

    // WebSocket script.
    void onStreamConnect(StreamReply reply);
    void onStreamMessage(int n, StreamReply reply); // n counts from 1 on each connection
    void onStreamText(const QString& contains, StreamReply reply);
    void refuseStream(Response response);
    // Accepts the next handshake only after this much real time.
    void delayStream(std::chrono::milliseconds delay);
    void clearStreamScript();
    void sendToStream(int connection, WsMessage message);
    void closeStream(int connection, StreamClose close = {});

    std::vector<StreamConnection> streamConnections() const;

    // The accounts' dictionaries behind the standing "dictionary" routes (DictionaryRoutes.h).
    DictionaryBook& dictionaries() { return *dictionaries_; }
    // The accounts' text-module libraries behind the standing "text_modules" route
    // (TextModuleRoutes.h).
    TextModuleLibrary& textModules() { return *textModules_; }

    struct State;
    class Server;

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<DictionaryBook> dictionaries_;
    std::shared_ptr<TextModuleLibrary> textModules_;
    std::unique_ptr<QThread> thread_;
    Server* server_ = nullptr; // lives on thread_
    quint16 port_ = 0;
};

} // namespace zv::dev
