#pragma once
// Writes dictated text into a text field inside a web page, and reads the text around its caret,
// through the browser bridge and the extension that owns the page. One writer per anchored web
// field; it holds no mutable state. Also the one place where every request envelope is built.

#include "bridge/BrowserBridge.h"
#include "fields/WebFieldTypes.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace zv {

class WebFieldWriter {
public:
    struct StartContext {
        enum class Kind { ok, invalid, unavailable };
        Kind kind = Kind::unavailable;
        WebContext context; // for ok
        bool operator==(const StartContext& o) const {
            return kind == o.kind && (kind != Kind::ok || context == o.context);
        }
        static StartContext ok(WebContext c) { return {Kind::ok, std::move(c)}; }
        static StartContext invalid() { return {Kind::invalid, {}}; }
        static StartContext unavailable() { return {Kind::unavailable, {}}; }
    };

    // Sends through `requests` (the browser bridge), which the writer keeps alive.
    WebFieldWriter(WebFieldTarget target, std::shared_ptr<BrowserRequests> requests);

    // Blocks for at most 0.3 s (Safari) or 0.15 s (Chrome); a later answer is dropped.
    StartContext startContext() const;
    // The context request; `done` runs once on the main queue.
    void readContext(std::function<void(StartContext)> done) const;
    // The write request; `done` runs once on the main queue. No context: not sent.
    void write(const QString& text, const std::optional<WebContext>& context,
               std::function<void(WebWriteResult)> done) const;
    // The longest prefix of `text` one write request can carry, cut after white space where it can.
    std::optional<QString> fittingPrefix(const QString& text, const WebContext& context) const;

    static QJsonObject addressFields(const WebFieldTarget& target);
    // The envelope with sentAt, a deadline 1.5 s later and the request fields; none when it
    // cannot be framed.
    static std::optional<QByteArray> encodeRequest(const QString& kind, const WebFieldTarget& target,
                                                   const QJsonObject& fields);
    static WebWriteResult parseWriteReply(const QJsonObject& reply, bool nested = false);
    static StartContext parseContextReply(const QJsonObject& reply);

    const WebFieldTarget& target() const { return target_; }

private:
    std::optional<QByteArray> writeRequest(const QString& text, const WebContext& context) const;
    BrowserConnectionID connection() const { return {target_.connectionID, target_.run}; }
    double contextTimeout() const { return target_.safari ? 0.3 : 0.15; }

    WebFieldTarget target_;
    std::shared_ptr<BrowserRequests> requests_;
};

} // namespace zv
