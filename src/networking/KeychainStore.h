#pragma once
// The two secrets of the sign-in as generic-password items: the login credential ("licenseToken")
// and the PKCE verifier of a browser sign-in in progress ("pendingAuthVerifier"). Failures show
// only as an absent value or false.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zv {

class Keychain;

class KeychainStore {
public:
    static inline const QString kCredentialAccount = QStringLiteral("licenseToken");
    static inline const QString kVerifierAccount = QStringLiteral("pendingAuthVerifier");

    struct Credential {
        QString token;
        qint64 userID = 0;
        bool operator==(const Credential&) const = default;
    };

    // `service`: the bundle identifier; "at.qelto.zelvan.zodi" when empty.
    KeychainStore(Keychain& keychain, QString service);

    const QString& service() const { return service_; }
    std::optional<Credential> loadCredential() const;
    std::optional<QString> loadPendingVerifier() const;
    // Update, then add when there is no item; with replaceOnFailure a failed update deletes and re-adds.
    bool save(const QByteArray& data, const QString& account, bool replaceOnFailure);
    bool savePendingVerifier(const QString& verifier);
    void remove(const QString& account);

    static QByteArray encodeCredential(const Credential& credential);
    static std::optional<Credential> decodeCredential(const QByteArray& bytes);

private:
    Keychain& keychain_;
    QString service_;
};

} // namespace zv
