#include "devservice/SignInRoutes.h"

#include "devservice/DevService.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <map>
#include <memory>
#include <mutex>

namespace zv::dev {

namespace detail_SignInRoutes {

// Codes handed out by the sign-in page and not yet redeemed, with the challenge each was given.
struct PendingCodes {
    std::mutex mutex;
    std::map<QString, QString> challengeByCode;
};

QString freshCode() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

QString challengeOf(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray htmlEscaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

Response page(const std::shared_ptr<PendingCodes>& pending, const RecordedRequest& request) {
    const QString state = request.queryItem(QStringLiteral("state"));
    const QString challenge = request.queryItem(QStringLiteral("code_challenge"));
    if (state.isEmpty() || challenge.isEmpty())
        return {.status = 400,
                .headers = {{"Content-Type", "text/plain; charset=utf-8"}},
                .body = "state and code_challenge are required\n"};
    const QString code = freshCode();
    {
        std::lock_guard lock(pending->mutex);
        pending->challengeByCode[code] = challenge;
    }
    const QString callback = QStringLiteral("zelvantone://auth?code=%1&state=%2")
                                 .arg(code, QString::fromLatin1(QUrl::toPercentEncoding(state)));
    const QByteArray link = htmlEscaped(callback);
    QByteArray body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                      "<meta http-equiv=\"refresh\" content=\"0; url=" +
                      link +
                      "\"><title>ZelvanVoice – Anmeldung</title></head>\n<body>"
                      "<h1>Angemeldet als " +
                      QByteArray(kDevUserEmail) + "</h1>\n<p><a id=\"continue\" href=\"" + link +
                      "\">Weiter zu ZelvanVoice</a></p>\n</body></html>\n";
    return {.headers = {{"Content-Type", "text/html; charset=utf-8"}}, .body = std::move(body)};
}

// ZV_DEV_USER_ROLE, when set, is the signed-in user's role ("tester" shows the testers' pages).
QString devUserRole() {
    const QString role = qEnvironmentVariable("ZV_DEV_USER_ROLE");
    return role.isEmpty() ? QStringLiteral("member") : role;
}

Response handoff(const std::shared_ptr<PendingCodes>& pending, const RecordedRequest& request) {
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString code = body.value(QLatin1String("code")).toString();
    const QString verifier = body.value(QLatin1String("code_verifier")).toString();
    bool redeemed = false;
    {
        std::lock_guard lock(pending->mutex);
        auto it = pending->challengeByCode.find(code);
        if (it != pending->challengeByCode.end() && !verifier.isEmpty() &&
            challengeOf(verifier) == it->second) {
            pending->challengeByCode.erase(it);
            redeemed = true;
        }
    }
    if (!redeemed)
        return {.status = 401, .body = R"({"success":false,"error":"invalid_code"})"};
    const QJsonObject user{{QStringLiteral("id"), 1},
                           {QStringLiteral("organisation_id"), 1},
                           {QStringLiteral("email"), QString::fromLatin1(kDevUserEmail)},
                           {QStringLiteral("display_name"), QStringLiteral("Entwicklung")},
                           {QStringLiteral("role"), devUserRole()}};
    const QJsonObject answer{{QStringLiteral("success"), true},
                             {QStringLiteral("token"), QString::fromLatin1(kDevSessionToken)},
                             {QStringLiteral("user"), user}};
    return {.body = QJsonDocument(answer).toJson(QJsonDocument::Compact)};
}

} // namespace detail_SignInRoutes

void installSignInRoutes(DevService& service) {
    using namespace detail_SignInRoutes;
    auto pending = std::make_shared<PendingCodes>();
    for (const char* path : {"/login.php", "/register.php", "/en/login.php", "/en/register.php"})
        service.setPathHandler(QString::fromLatin1(path),
                               [pending](const RecordedRequest& request) { return page(pending, request); });
    service.setDefaultHandler(
        QStringLiteral("auth"), QStringLiteral("handoff"),
        [pending](const RecordedRequest& request) { return handoff(pending, request); });
}

} // namespace zv::dev
