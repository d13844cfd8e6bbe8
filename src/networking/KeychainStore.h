#pragma once
// The two secrets of the sign-in as generic-password items: the login credential ("licenseToken")
// and the PKCE verifier of a browser sign-in in progress ("pendingAuthVerifier"). Every call
// reports on the main queue; failures show only as an absent value or false.

#include <QByteArray>
#include <QString>

#include <functional>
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
    void loadCredential(std::function<void(std::optional<Credential>)> done) const;
    void loadPendingVerifier(std::function<void(std::optional<QString>)> done) const;
    // Update, then add when there is no item; with replaceOnFailure a failed update deletes and re-adds.
    void save(const QByteArray& data, const QString& account, bool replaceOnFailure,
              std::function<void(bool)> done);
    void savePendingVerifier(const QString& verifier, std::function<void(bool)> done);
    void remove(const QString& account, std::function<void()> done = {});

    static QByteArray encodeCredential(const Credential& credential);
    static std::optional<Credential> decodeCredential(const QByteArray& bytes);

private:
    Keychain& keychain_;
    QString service_;
};

} // namespace zv
