#include "support/ServiceFixture.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

namespace zv::test {

QString HttpRequest::queryValue(const QString& name) const {
    for (const auto& [k, v] : query)
        if (k == name)
            return v;
    return {};
}

std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const {
    for (const auto& [k, v] : headers)
        if (QByteArrayView(k).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

QByteArray HttpRequest::route() const {
    if (path != dev::DevService::kRouterPath)
        return path.toUtf8();
    const QString r = queryValue(QStringLiteral("r"));
    const QString action = queryValue(QStringLiteral("action"));
    return (action.isEmpty() ? r : r + QLatin1Char('/') + action).toUtf8();
}

QJsonObject announcementCardJson(const QString& id) {
    const QJsonObject copy{{QStringLiteral("title"), QStringLiteral("Neu")},
                           {QStringLiteral("body"), QStringLiteral("Text")},
                           {QStringLiteral("button"), QStringLiteral("OK")}};
    const QJsonObject page{
        {QStringLiteral("id"), QStringLiteral("p1")},
        {QStringLiteral("layout"), QStringLiteral("hero")},
        {QStringLiteral("action"), QStringLiteral("next")},
        {QStringLiteral("texts"), QJsonObject{{QStringLiteral("de"), copy}, {QStringLiteral("en"), copy}}}};
    return {{QStringLiteral("id"), id},
            {QStringLiteral("size"), QStringLiteral("compact")},
            {QStringLiteral("navigation"), QStringLiteral("horizontal")},
            {QStringLiteral("type"), QStringLiteral("info")},
            {QStringLiteral("audience"), QStringLiteral("all")},
            {QStringLiteral("pages"), QJsonArray{page}}};
}

ServiceFixture::ServiceFixture() {
    service_.start();
}

QString ServiceFixture::routerURL() const {
    return service_.routerUrl().toString();
}
QString ServiceFixture::baseURL() const {
    return service_.baseUrl().toString();
}

namespace detail_ServiceFixture {

dev::Response toResponse(const HttpReply& reply) {
    return {.status = reply.status,
            .body = reply.body,
            .delay = reply.delay,
            .stall = reply.hold,
            .heldUntil = reply.heldUntil};
}

std::pair<QString, QString> splitRoute(const QByteArray& route) {
    const qsizetype slash = route.indexOf('/');
    return {QString::fromUtf8(slash < 0 ? route : route.left(slash)),
            slash < 0 ? QString() : QString::fromUtf8(route.mid(slash + 1))};
}

} // namespace detail_ServiceFixture

void ServiceFixture::on(const QByteArray& route, const HttpReply& reply) {
    const dev::Response response = detail_ServiceFixture::toResponse(reply);
    if (route.startsWith('/')) {
        service_.setPathDefault(QString::fromUtf8(route), response);
        return;
    }
    const auto [resource, action] = detail_ServiceFixture::splitRoute(route);
    service_.setDefault(resource, action, response);
}

void ServiceFixture::queue(const QByteArray& route, const HttpReply& reply) {
    const auto [resource, action] = detail_ServiceFixture::splitRoute(route);
    service_.script(resource, action, detail_ServiceFixture::toResponse(reply));
}

const HttpRequest& RequestList::at(qsizetype i) const {
    static const HttpRequest none;
    if (i < 0 || i >= items_.size()) {
        ADD_FAILURE() << "request " << i << " read, but only " << items_.size() << " arrived";
        return none;
    }
    return items_.at(i);
}

namespace detail_ServiceFixture {
const QString kRoundTripPath = QStringLiteral("/round-trip-probe");
} // namespace detail_ServiceFixture

RequestList ServiceFixture::requests() const {
    QList<HttpRequest> out;
    for (const auto& r : service_.requests()) {
        if (r.path == detail_ServiceFixture::kRoundTripPath)
            continue;
        HttpRequest request{r.method, r.path, {}, {}, r.body};
        for (const auto& item : r.query)
            request.query.append(item);
        for (const auto& header : r.headers)
            request.headers.append(header);
        out.append(request);
    }
    return RequestList(std::move(out));
}

int ServiceFixture::count(const QByteArray& route) const {
    int n = 0;
    for (const auto& r : requests())
        if (r.route() == route)
            ++n;
    return n;
}

bool ServiceFixture::waitForRequests(int n) {
    return scheduler().pumpUntil([this, n] { return requests().size() >= n; });
}

bool ServiceFixture::roundTrip() {
    QNetworkAccessManager network;
    QUrl url = service_.baseUrl();
    url.setPath(detail_ServiceFixture::kRoundTripPath);
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool answered = scheduler().pumpUntil([reply] { return reply->isFinished(); });
    if (!answered)
        reply->abort();
    delete reply;
    return answered;
}

} // namespace zv::test
