#include "networking/BrowserSignIn.h"

#include "foundation/Crypto.h"

#include <QUrlQuery>

namespace zv {

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> makeCodeVerifier() {
    auto bytes = secureRandom(32);
    if (!bytes)
        return std::nullopt;
    return base64Url(*bytes);
}

std::optional<QString> makeAuthState() {
    auto bytes = secureRandom(16);
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(bytes->toHex());
}

QString codeChallenge(const QString& verifier) {
    return base64Url(sha256(verifier.toUtf8()));
}

bool isHandoffToken(QStringView text) {
    if (text.size() != 32)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

QString signInPageAddress(const QString& base, const QString& pathPrefix, bool registration,
                          const QString& state, const QString& challenge) {
    return base + pathPrefix + (registration ? QStringLiteral("register.php") : QStringLiteral("login.php")) +
           QStringLiteral("?state=") + state + QStringLiteral("&code_challenge=") + challenge;
}

std::optional<QUrl> callbackURLFromArguments(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (url.isValid() && url.scheme().toLower() == QLatin1String("zelvantone"))
            return url;
    }
    return std::nullopt;
}

std::optional<AuthCallback::Value> AuthCallback::parse(const QUrl& url) {
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("zelvantone"))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host == QLatin1String("login"))
        return Login{};
    if (host != QLatin1String("auth") || !url.hasQuery())
        return std::nullopt;
    // Items are read raw: a name is "code" only when written exactly so, and "state" without "="
    // is told apart from "state=" (no value versus an empty one).
    std::optional<std::optional<QString>> code;
    std::optional<std::optional<QString>> state;
    for (const QString& part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding((eq < 0 ? part : part.left(eq)).toUtf8());
        std::optional<QString> value;
        if (eq >= 0)
            value = QUrl::fromPercentEncoding(part.mid(eq + 1).toUtf8());
        if (name == QLatin1String("code") && !code)
            code = value;
        else if (name == QLatin1String("state") && !state)
            state = value;
    }
    if (!code || !*code || !isHandoffToken(**code))
        return std::nullopt;
    if (!state || !*state)
        return Handoff{**code, std::nullopt};
    if (!isHandoffToken(**state))
        return std::nullopt;
    return Handoff{**code, **state};
}

} // namespace zv
