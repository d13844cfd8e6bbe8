// Web anchors: upgrading an anchored page field to a tagged field the browser extension writes
// into, the requests that move and focus it, and the releases that drop its tags again.

#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"

#include "bridge/BrowserFrames.h"
#include "bridge/WebFieldWriter.h"
#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

#include <QCoreApplication>
#include <algorithm>
#include <set>

namespace zv {

namespace detail_FieldAnchoringWeb {

constexpr double kRequestTimeoutSeconds = 2.0;
constexpr double kRequestLifetimeMs = 1500.0;

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

double nowMs() {
    return double(std::chrono::duration_cast<std::chrono::milliseconds>(
                      Scheduler::current().wallNow().time_since_epoch())
                      .count());
}

QString newToken() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject objectOf(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return {};
    return json::parseObject(*bytes).value_or(QJsonObject());
}

bool isKnownReason(const QString& reason) {
    static const std::set<QString> known{
        QStringLiteral("generation"),  QStringLiteral("page_url"),   QStringLiteral("page_title"),
        QStringLiteral("frame_url"),   QStringLiteral("removed"),    QStringLiteral("pagehide"),
        QStringLiteral("document"),    QStringLiteral("tab_closed"), QStringLiteral("discarded"),
        QStringLiteral("route"),       QStringLiteral("expired"),    QStringLiteral("rejected"),
        QStringLiteral("unreachable"), QStringLiteral("busy"),       QStringLiteral("context_changed")};
    return known.count(reason) > 0;
}

// The address keys of a reply, when all three are valid.
std::optional<QJsonObject> replyAddress(const QJsonObject& reply) {
    const auto tab = json::integer(reply, u"tabId");
    const auto frame = json::integer(reply, u"frameId");
    const auto document = json::string(reply, u"documentId");
    if (!tab || *tab < 0 || !frame || *frame < 0 || !document || document->isEmpty())
        return std::nullopt;
    return QJsonObject{{QStringLiteral("tabId"), *tab},
                       {QStringLiteral("frameId"), *frame},
                       {QStringLiteral("documentId"), *document}};
}

QString joined(std::vector<QString> words, const QString& separator) {
    QStringList list;
    for (auto& w : words)
        list << std::move(w);
    return list.join(separator);
}

} // namespace detail_FieldAnchoringWeb

std::vector<BrowserConnection> FieldAnchoring::bridgeConnections() const {
    return collaborators().browserBridge->connections();
}

bool FieldAnchoring::bridgeSwitchedOn() const {
    return state_.browserBridgeEnabled.value_or(false);
}

void FieldAnchoring::sendToBrowser(const std::optional<QByteArray>& message, BrowserConnectionID to,
                                   std::function<void(std::optional<QByteArray>)> done) {
    using namespace detail_FieldAnchoringWeb;
    if (!message) {
        if (done)
            MainQueue::instance().post([done] { done(std::nullopt); });
        return;
    }
    collaborators().browserBridge->send(*message, to, kRequestTimeoutSeconds,
                                        [done](BrowserSendResult result) {
                                            if (!done)
                                                return;
                                            std::optional<QByteArray> bytes;
                                            if (const auto* m = std::get_if<BrowserMessage>(&result))
                                                bytes = m->data;
                                            MainQueue::instance().post([done, bytes] { done(bytes); });
                                        });
}

void FieldAnchoring::sendWebAnchorRelease(const WebFieldAnchor& web) {
    const auto request = WebFieldWriter::encodeRequest(QStringLiteral("release"), web, {});
    if (!request)
        return;
    sendToBrowser(request, {web.connectionID, web.run}, {});
}

void FieldAnchoring::releaseWebProbeToken(const std::optional<QByteArray>& reply,
                                          BrowserConnectionID connection, const QString& token) {
    using namespace detail_FieldAnchoringWeb;
    const double sentAt = nowMs();
    QJsonObject request{{QStringLiteral("type"), QStringLiteral("release")},
                        {QStringLiteral("token"), token},
                        {QStringLiteral("sentAt"), sentAt},
                        {QStringLiteral("deadline"), sentAt + kRequestLifetimeMs}};
    if (const auto address = replyAddress(objectOf(reply)))
        for (auto it = address->begin(); it != address->end(); ++it)
            request.insert(it.key(), it.value());
    const auto encoded = BrowserFrames::encodeObject(request);
    if (!encoded)
        return;
    sendToBrowser(*encoded, connection, {});
}

std::optional<WebFieldAnchor> FieldAnchoring::parseWebAnchorReply(const QJsonObject& reply,
                                                                  BrowserConnectionID handle, bool safari,
                                                                  const QString& expectedToken,
                                                                  const QString& tokenKey) {
    if (json::string(reply, u"result") != QStringLiteral("ok"))
        return std::nullopt;
    if (json::string(reply, tokenKey) != expectedToken)
        return std::nullopt;
    const auto tab = json::integer(reply, u"tabId");
    if (!tab || *tab < 0)
        return std::nullopt;
    const auto frame = json::integer(reply, u"frameId");
    if (!frame || *frame < 0)
        return std::nullopt;
    const auto document = json::string(reply, u"documentId");
    if (!document || document->isEmpty())
        return std::nullopt;
    const auto label = json::string(reply, u"label");
    if (!label)
        return std::nullopt;
    const auto kind = json::string(reply, u"kind");
    if (kind != QStringLiteral("input") && kind != QStringLiteral("textarea"))
        return std::nullopt;
    const auto singleLine = json::boolean(reply, u"singleLine");
    if (!singleLine || *singleLine != (*kind == QLatin1String("input")))
        return std::nullopt;
    WebFieldAnchor web;
    web.connectionID = handle.id;
    web.run = handle.run;
    web.tabID = *tab;
    web.frameID = *frame;
    web.documentID = *document;
    web.token = expectedToken;
    web.label = *label;
    web.kind = *kind;
    web.singleLine = *singleLine;
    web.state = WebFieldAnchor::State::ready;
    web.safari = safari;
    return web;
}

bool FieldAnchoring::isWebAnchorConnectionReady(const WebFieldAnchor& web) {
    if (!bridgeSwitchedOn())
        return false;
    const auto list = bridgeConnections();
    return std::any_of(list.begin(), list.end(), [&](const BrowserConnection& c) {
        return c.handle.id == web.connectionID && c.handle.run == web.run && c.ready;
    });
}

bool FieldAnchoring::isWebAnchorInDelivery(const WebFieldAnchor& web) const {
    for (const std::uint64_t serial : live_.deliveringCoordinatorSerials()) {
        const auto it = state_.webDeliveryTargets.find(serial);
        if (it != state_.webDeliveryTargets.end() && it->second.connectionID == web.connectionID &&
            it->second.run == web.run && it->second.token == web.token)
            return true;
    }
    return false;
}

void FieldAnchoring::noteWebDelivery(std::uint64_t coordinatorSerial, const WebFieldAnchor& web) {
    state_.webDeliveryTargets[coordinatorSerial] = web;
}

void FieldAnchoring::forgetWebDelivery(std::uint64_t coordinatorSerial) {
    state_.webDeliveryTargets.erase(coordinatorSerial);
}

void FieldAnchoring::webDeliveryEnded(std::uint64_t coordinatorSerial) {
    state_.webDeliveryTargets.erase(coordinatorSerial);
    releaseDeferredWebAnchors();
}

void FieldAnchoring::releaseDeferredWebAnchors() {
    std::vector<WebFieldAnchor> stillUsed;
    std::vector<WebFieldAnchor> releasable;
    for (const WebFieldAnchor& web : state_.deferredWebReleases)
        (isWebAnchorInDelivery(web) ? stillUsed : releasable).push_back(web);
    state_.deferredWebReleases = std::move(stillUsed);
    for (const WebFieldAnchor& web : releasable)
        sendWebAnchorRelease(web);
}

QString FieldAnchoring::webTagDetailReason(const std::optional<QByteArray>& reply) {
    using namespace detail_FieldAnchoringWeb;
    if (!reply)
        return QStringLiteral("no_reply");
    const QJsonObject o = objectOf(reply);
    if (const auto reason = json::string(o, u"reason")) {
        static const std::set<QString> known{QStringLiteral("busy"),         QStringLiteral("cancelled"),
                                             QStringLiteral("window"),       QStringLiteral("tab"),
                                             QStringLiteral("no_candidate"), QStringLiteral("changed"),
                                             QStringLiteral("error"),        QStringLiteral("exception")};
        return known.count(*reason) ? *reason : QStringLiteral("other");
    }
    // The result word is the extension's own; keep it only in the log's safe alphabet.
    if (const auto result = json::string(o, u"result"))
        return cleanLogText(*result, 32);
    return QStringLiteral("other");
}

std::optional<QString> FieldAnchoring::webReplyError(const std::optional<QByteArray>& reply) {
    using namespace detail_FieldAnchoringWeb;
    const QJsonObject o = objectOf(reply);
    if (auto e = json::string(o, u"error"))
        return e;
    return json::string(o, u"routeError");
}

QString FieldAnchoring::cleanLogText(const QString& text, int limit) {
    static const QString marks = QStringLiteral(" .,'()_-:");
    QString out;
    for (const QChar c : text.left(limit))
        if (c.isLetterOrNumber() || marks.contains(c))
            out.append(c);
    return out;
}

std::optional<FieldAnchoring::FieldSnapshot> FieldAnchoring::readFieldIfUntouched(const FieldAnchor& anchor,
                                                                                  std::uint64_t count) {
    const auto focused = [&anchor] {
        auto& a = const_cast<FieldAnchor&>(anchor);
        const auto c = a.confirmFocus();
        return c && c->kind == FocusConfirmation::Kind::focused;
    };
    if (inputEventCount() != count || !focused())
        return std::nullopt;
    const AXElement element = anchor.field();
    FieldTextAccessor* access = &fx();
    using Read = std::pair<std::optional<std::int64_t>, std::optional<AXRange>>;
    std::function<Read()> read = [access, element]() -> Read {
        const auto value = access->value(element);
        return {value ? std::optional<std::int64_t>(value->size()) : std::nullopt,
                access->selectedRange(element)};
    };
    const auto got = fx().snapshotRead<Read>(std::chrono::milliseconds(150), std::move(read));
    FieldSnapshot snapshot;
    snapshot.eventCount = count;
    if (got) {
        snapshot.length = got->first;
        snapshot.selection = got->second;
    }
    if (!focused() || inputEventCount() != count)
        return std::nullopt;
    return snapshot;
}

std::optional<QString> FieldAnchoring::checkWebPageContext(const QJsonObject& reply,
                                                           const FieldAnchor& anchor,
                                                           const FieldSnapshot& recorded) {
    const auto page = json::object(reply, u"page");
    const auto url = anchor.page().url;
    if (!page || !url || json::string(*page, u"url") != *url)
        return QStringLiteral("page_url");
    if (const auto title = anchor.page().title; title && json::string(*page, u"title") != *title)
        return QStringLiteral("page_title");
    const auto fresh = readFieldIfUntouched(anchor, recorded.eventCount);
    if (!fresh)
        return QStringLiteral("focus_or_input");
    for (const FieldSnapshot* state : {&recorded, &*fresh}) {
        if (state->length && json::integer(reply, u"valueLength") != *state->length)
            return QStringLiteral("value_length");
        if (state->selection) {
            const QJsonObject selection = json::object(reply, u"selection").value_or(QJsonObject());
            const qint64 start = json::integer(selection, u"start").value_or(-1);
            const qint64 end = json::integer(selection, u"end").value_or(-1);
            if (start < 0 || end < 0 || start != state->selection->location ||
                end - start != state->selection->length)
                return QStringLiteral("selection");
        }
    }
    return std::nullopt;
}

void FieldAnchoring::probeWebAnchorCandidates(std::vector<BrowserConnection> candidates, QString token,
                                              bool safari, int generation,
                                              std::shared_ptr<FieldAnchor> anchor, FieldSnapshot snapshot,
                                              QString title) {
    using namespace detail_FieldAnchoringWeb;
    auto work = std::make_shared<AnchorWork>();
    if (state_.anchorTask)
        state_.anchorTask->cancelled = true;
    state_.anchorTask = work;

    using Reply = std::pair<BrowserConnection, std::optional<QByteArray>>;
    auto replies = std::make_shared<std::vector<Reply>>();
    const std::size_t expected = candidates.size();
    QPointer<FieldAnchoring> self(this);
    for (const BrowserConnection& c : candidates) {
        const double sentAt = nowMs();
        const QJsonObject query{{QStringLiteral("type"), QStringLiteral("tag_query")},
                                {QStringLiteral("token"), token},
                                {QStringLiteral("sentAt"), sentAt},
                                {QStringLiteral("deadline"), sentAt + kRequestLifetimeMs}};
        const auto encoded = BrowserFrames::encodeObject(query);
        sendToBrowser(encoded ? std::optional<QByteArray>(*encoded) : std::nullopt, c.handle,
                      [=](std::optional<QByteArray> bytes) {
                          replies->emplace_back(c, std::move(bytes));
                          if (replies->size() != expected || !self)
                              return;
                          self->evaluateWebAnchorAttempt(work, std::move(*replies), token, safari, generation,
                                                         anchor, snapshot, title);
                      });
    }
}

void FieldAnchoring::evaluateWebAnchorAttempt(
    std::shared_ptr<AnchorWork> work,
    std::vector<std::pair<BrowserConnection, std::optional<QByteArray>>> replies, QString token, bool safari,
    int generation, std::shared_ptr<FieldAnchor> anchor, FieldSnapshot snapshot, QString title) {
    using namespace detail_FieldAnchoringWeb;
    std::vector<std::pair<const BrowserConnection*, QJsonObject>> okReplies;
    std::vector<QString> results;
    bool anySilent = false;
    for (const auto& [connection, bytes] : replies) {
        anySilent = anySilent || !bytes;
        const QJsonObject o = objectOf(bytes);
        const auto result = json::string(o, u"result");
        if (result)
            results.push_back(*result);
        if (result == QStringLiteral("ok"))
            okReplies.emplace_back(&connection, o);
    }
    const bool allNoScript =
        !results.empty() && std::all_of(results.begin(), results.end(),
                                        [](const QString& r) { return r == QLatin1String("no_script"); });
    if (allNoScript)
        logInsert(QStringLiteral("web_anchor_refused"),
                  {{QStringLiteral("reason"), QStringLiteral("no_script")}});
    std::vector<WebFieldAnchor> built;
    for (const auto& [connection, o] : okReplies)
        if (auto web = parseWebAnchorReply(o, connection->handle, safari, token, QStringLiteral("token")))
            built.push_back(*web);

    std::optional<QString> refusal;
    if (work->cancelled || state_.webActionGeneration != generation || state_.fieldAnchor != anchor)
        refusal = QStringLiteral("cancelled");
    else if (okReplies.empty())
        refusal = allNoScript ? QStringLiteral("no_script") : QStringLiteral("none");
    else if (okReplies.size() > 1)
        refusal = QStringLiteral("ambiguous");
    else if (anySilent)
        refusal = QStringLiteral("incomplete");
    else if (built.size() != 1)
        refusal = QStringLiteral("protocol");
    else if (const auto list = bridgeConnections();
             std::none_of(list.begin(), list.end(), [&](const BrowserConnection& c) {
                 return c.handle.id == built.front().connectionID && c.handle.run == built.front().run &&
                        c.ready;
             }))
        refusal = QStringLiteral("connection_lost");
    else
        refusal = checkWebPageContext(okReplies.front().second, *anchor, snapshot);

    if (!refusal) {
        anchor->web = built.front();
        publishFieldAnchor(anchor);
        const auto routeError = json::string(okReplies.front().second, u"routeError");
        logInsert(
            QStringLiteral("web_anchor"),
            {{QStringLiteral("result"), QStringLiteral("set")},
             {QStringLiteral("route"), routeError ? QStringLiteral("document_only") : QStringLiteral("full")},
             {QStringLiteral("error"), routeError ? cleanLogText(*routeError) : QString()}});
        reportAnchorNotice(title, std::nullopt, false);
    } else {
        for (const auto& [connection, bytes] : replies)
            releaseWebProbeToken(bytes, connection.handle, token);
        std::vector<QString> details;
        std::set<QString> fieldWords;
        std::vector<QString> tabs;
        std::vector<QString> errors;
        static const std::set<QString> knownFields{QStringLiteral("focus"), QStringLiteral("no_field"),
                                                   QStringLiteral("field_rejected"),
                                                   QStringLiteral("field_unreachable")};
        for (const auto& [connection, bytes] : replies) {
            details.push_back(webTagDetailReason(bytes));
            const QJsonObject o = objectOf(bytes);
            for (const QJsonValue& f : o.value(QLatin1String("fields")).toArray())
                if (f.isString())
                    fieldWords.insert(knownFields.count(f.toString()) ? f.toString()
                                                                      : QStringLiteral("other"));
            for (const QJsonValue& t : o.value(QLatin1String("tabs")).toArray()) {
                if (!t.isString())
                    continue;
                QString tab;
                for (const QChar ch : t.toString().left(32))
                    if (ch.isLower() || ch.isNumber() || ch == u'_' || ch == u':' || ch == u'-')
                        tab.append(ch);
                tabs.push_back(tab);
            }
            if (const auto e = webReplyError(bytes))
                errors.push_back(cleanLogText(*e));
        }
        std::sort(details.begin(), details.end());
        logInsert(
            QStringLiteral("web_anchor_refused"),
            {{QStringLiteral("reason"), *refusal},
             {QStringLiteral("detail"), joined(details, QStringLiteral(","))},
             {QStringLiteral("fields"), joined({fieldWords.begin(), fieldWords.end()}, QStringLiteral(","))},
             {QStringLiteral("tabs"), joined(tabs, QStringLiteral(","))},
             {QStringLiteral("error"), joined(errors, QStringLiteral(" | "))}});
        logInsert(QStringLiteral("web_anchor"), {{QStringLiteral("result"), QStringLiteral("refused")},
                                                 {QStringLiteral("reason"), *refusal}});
        if (state_.fieldAnchor == anchor) {
            std::optional<QString> hint;
            if (*refusal == QLatin1String("no_script"))
                hint = safari ? QCoreApplication::translate(
                                    "FieldAnchoring",
                                    "Damit Safari im Hintergrund bleibt, stellen Sie ZelvanVoice für diese "
                                    "Website auf „Immer erlauben“ und laden Sie die Seite neu.")
                              : QCoreApplication::translate(
                                    "FieldAnchoring",
                                    "Damit Chrome im Hintergrund bleibt, laden Sie die Seite neu.");
            reportAnchorNotice(title, hint, false);
        }
    }
    if (state_.webActionGeneration == generation) {
        state_.anchorTask.reset();
        runPendingAnchorSteps();
    }
}

// The web anchor comes by value: the anchor's own copy changes below.
void FieldAnchoring::focusAnchoredField(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web) {
    if (web.state != WebFieldAnchor::State::ready || !isWebAnchorConnectionReady(web)) {
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
        return;
    }
    const std::uint64_t count = inputEventCount();
    WebFieldAnchor switching = web;
    switching.state = WebFieldAnchor::State::switching;
    anchor->axCurrent = false;
    anchor->web = switching;
    publishFieldAnchor(anchor);
    seams().editing.clearInsertStack();
    const int generation = ++state_.webActionGeneration;
    auto work = std::make_shared<AnchorWork>();
    if (state_.anchorTask)
        state_.anchorTask->cancelled = true;
    state_.anchorTask = work;
    const auto request = WebFieldWriter::encodeRequest(QStringLiteral("focus"), web, {});
    QPointer<FieldAnchoring> self(this);
    sendToBrowser(request, {web.connectionID, web.run}, [=](std::optional<QByteArray> reply) {
        if (self)
            self->finishWebAnchorFocus(work, web, generation, anchor, count, std::move(reply));
    });
}

void FieldAnchoring::finishWebAnchorFocus(std::shared_ptr<AnchorWork> work, WebFieldAnchor web,
                                          int generation, std::shared_ptr<FieldAnchor> anchor,
                                          std::uint64_t count, std::optional<QByteArray> reply) {
    using namespace detail_FieldAnchoringWeb;
    if (work->cancelled || state_.webActionGeneration != generation || state_.fieldAnchor != anchor) {
        sendWebAnchorRelease(web);
        if (state_.fieldAnchor == anchor)
            releaseFieldAnchor(AnchorReleaseReason::lost, true);
        return;
    }
    QJsonObject o = objectOf(reply);
    o.insert(QStringLiteral("page"),
             QJsonObject{{QStringLiteral("url"), anchor->page().url.value_or(QString())},
                         {QStringLiteral("title"), anchor->page().title.value_or(QString())}});
    bool focused = false;
    std::shared_ptr<FieldAnchor> captured;
    if (json::string(o, u"result") == QStringLiteral("ok") && isWebAnchorConnectionReady(web) &&
        inputEventCount() == count) {
        auto got = FieldAnchor::capture(fx(), OwnPanelKeyCheck(this, seams()));
        if (auto* a = std::get_if<std::shared_ptr<FieldAnchor>>(&got))
            captured = *a;
        if (captured && captured->app().pid == anchor->app().pid &&
            captured->page().url == anchor->page().url && captured->page().title == anchor->page().title &&
            captured->page().frame == anchor->page().frame) {
            if (const auto snap = readFieldIfUntouched(*captured, count))
                focused = !checkWebPageContext(o, *captured, *snap);
        }
    }
    QString result;
    if (focused) {
        captured->web = web;
        commitFieldAnchor(captured, false);
        result = QStringLiteral("focused");
    } else if (json::string(o, u"result") == QStringLiteral("invalid")) {
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
        result = QStringLiteral("refused");
    } else {
        anchor->web = web;
        publishFieldAnchor(anchor);
        reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Verankertes Feld nicht erreichbar"),
                           std::nullopt, true);
        result = QStringLiteral("refused");
    }
    logInsert(
        QStringLiteral("web_anchor"),
        {{QStringLiteral("result"), result},
         {QStringLiteral("reason"), focused ? QStringLiteral("none") : QStringLiteral("focus_mapping")}});
    if (state_.webActionGeneration == generation)
        state_.anchorTask.reset();
    if (focused)
        runPendingAnchorSteps();
    else
        clearAnchorSteps();
}

void FieldAnchoring::startWebAnchorStep(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web,
                                        bool forward) {
    using namespace detail_FieldAnchoringWeb;
    if (web.state != WebFieldAnchor::State::ready || !isWebAnchorConnectionReady(web)) {
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
        return;
    }
    state_.pendingAnchorSteps += forward ? -1 : 1;
    WebFieldAnchor switching = web;
    switching.token = newToken();
    switching.state = WebFieldAnchor::State::switching;
    anchor->axCurrent = false;
    anchor->web = switching;
    publishFieldAnchor(anchor);
    seams().editing.clearInsertStack();
    const int generation = ++state_.webActionGeneration;
    const Duration start = Scheduler::current().uptime();
    auto work = std::make_shared<AnchorWork>();
    if (state_.anchorTask)
        state_.anchorTask->cancelled = true;
    state_.anchorTask = work;
    QJsonObject extra{{QStringLiteral("newToken"), switching.token}};
    if (!forward)
        extra.insert(QStringLiteral("previous"), true);
    const auto request = WebFieldWriter::encodeRequest(QStringLiteral("next"), web, extra);
    QPointer<FieldAnchoring> self(this);
    sendToBrowser(request, {web.connectionID, web.run}, [=](std::optional<QByteArray> reply) {
        if (self)
            self->finishWebFieldStep(work, web, switching, generation, anchor, start, std::move(reply));
    });
}

void FieldAnchoring::finishWebFieldStep(std::shared_ptr<AnchorWork> work, WebFieldAnchor old,
                                        WebFieldAnchor switching, int generation,
                                        std::shared_ptr<FieldAnchor> anchor, Duration start,
                                        std::optional<QByteArray> reply) {
    using namespace detail_FieldAnchoringWeb;
    const bool ok = !work->cancelled && state_.webActionGeneration == generation &&
                    state_.fieldAnchor == anchor && anchorStepWatchIsCurrent() &&
                    canContinueFieldNavigation();
    QJsonObject o = objectOf(reply);
    const QJsonObject address = WebFieldWriter::addressFields(old);
    for (auto it = address.begin(); it != address.end(); ++it)
        if (!o.contains(it.key()))
            o.insert(it.key(), it.value());
    auto next = parseWebAnchorReply(o, {old.connectionID, old.run}, old.safari, switching.token,
                                    QStringLiteral("newToken"));
    const auto replyResult = json::string(o, u"result");
    const bool boundary =
        replyResult == QStringLiteral("at_first") || replyResult == QStringLiteral("at_last");
    // The extension names no input type, so the field layer decides: a step that lands on a
    // password field is never taken, and its text is never read or written.
    bool secure = false;
    if (ok && next) {
        const auto focused = fx().focusedElementInApp(anchor->app().pid);
        secure = focused && fx().isSecureElement(*focused);
    }

    QString result;
    if (ok && next && !secure && isWebAnchorConnectionReady(*next)) {
        anchor->web = *next;
        publishFieldAnchor(anchor);
        countFieldNav(TelemetryCounter::fieldNavOk);
        result = QStringLiteral("ok");
    } else if (ok && boundary && isWebAnchorConnectionReady(old)) {
        anchor->web = old;
        publishFieldAnchor(anchor);
        countFieldNav(TelemetryCounter::fieldNavBoundary);
        clearAnchorSteps();
        result = QStringLiteral("boundary");
    } else {
        result = ok ? QStringLiteral("failed") : QStringLiteral("cancelled");
        sendWebAnchorRelease(old);
        sendWebAnchorRelease(switching);
        if (state_.fieldAnchor == anchor)
            releaseFieldAnchor(AnchorReleaseReason::lost, true);
    }
    QString reason;
    const auto given = json::string(o, u"reason");
    if (!reply)
        reason = QStringLiteral("no_reply");
    else if (secure)
        reason = QStringLiteral("secure");
    else if (given && isKnownReason(*given))
        reason = *given;
    else if (!given && (result == QLatin1String("ok") || result == QLatin1String("boundary")))
        reason = QStringLiteral("none"); // a step that went as asked gives none
    else
        reason = QStringLiteral("unknown");
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().uptime() - start);
    logInsert(QStringLiteral("web_next"), {{QStringLiteral("result"), result},
                                           {QStringLiteral("reason"), reason},
                                           {QStringLiteral("ms"), QString::number(ms.count())}});
    if (state_.webActionGeneration == generation) {
        state_.anchorTask.reset();
        runPendingAnchorSteps();
    }
}

} // namespace zv
