#pragma once
// The values of a browser sign-in: PKCE verifier and challenge, the state, the sign-in page
// address, and the parser of the zelvantone:// callback.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <variant>

namespace zv {

// Unpadded base64url.
QString base64Url(const QByteArray& bytes);
// 32 CSPRNG bytes as unpadded base64url (43 characters); nothing when the generator failed.
std::optional<QString> makeCodeVerifier();
// 16 CSPRNG bytes as lower-case hex (32 characters); nothing when the generator failed.
std::optional<QString> makeAuthState();
// S256: unpadded base64url of SHA-256 over the verifier's UTF-8 bytes.
QString codeChallenge(const QString& verifier);

// Exactly 32 ASCII hexadecimal digits.
bool isHandoffToken(QStringView text);

// base: "https://host" (no trailing slash); pathPrefix: "/" or "/en/".
QString signInPageAddress(const QString& base, const QString& pathPrefix, bool registration,
                          const QString& state, const QString& challenge);

// The desktop hands a zelvantone:// URL over as a command-line argument; the first such argument.
// (A second launch will forward it to the running instance once single-instance handling exists.)
std::optional<QUrl> callbackURLFromArguments(const QStringList& arguments);

struct AuthCallback {
    struct Login {
        bool operator==(const Login&) const = default;
    };
    struct Handoff {
        QString code;
        std::optional<QString> state;
        bool operator==(const Handoff&) const = default;
    };
    using Value = std::variant<Login, Handoff>;

    // Nothing when the URL is not a sign-in callback.
    static std::optional<Value> parse(const QUrl& url);
};

} // namespace zv
