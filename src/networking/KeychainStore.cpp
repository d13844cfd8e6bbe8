#include "networking/KeychainStore.h"

#include "foundation/Json.h"
#include "platform/keychain/Keychain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace zv {

KeychainStore::KeychainStore(Keychain& keychain, QString service)
    : keychain_(keychain),
      service_(service.isEmpty() ? QStringLiteral("at.qelto.zelvan.zodi") : std::move(service)) {}

QByteArray KeychainStore::encodeCredential(const Credential& credential) {
    QJsonObject object{{QStringLiteral("token"), credential.token},
                       {QStringLiteral("userID"), QJsonValue(credential.userID)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<KeychainStore::Credential> KeychainStore::decodeCredential(const QByteArray& bytes) {
    const auto object = json::parseObject(bytes);
    if (!object)
        return std::nullopt;
    const auto token = json::string(*object, u"token");
    const QJsonValue id = object->value(QLatin1String("userID"));
    if (!token || !json::isInteger(id))
        return std::nullopt;
    return Credential{*token, *json::integer(id)};
}

void KeychainStore::loadCredential(std::function<void(std::optional<Credential>)> done) const {
    if (!done)
        return;
    keychain_.find(service_, kCredentialAccount, [done = std::move(done)](KeychainData bytes) {
        done(bytes ? decodeCredential(*bytes) : std::nullopt);
    });
}

void KeychainStore::loadPendingVerifier(std::function<void(std::optional<QString>)> done) const {
    if (!done)
        return;
    keychain_.find(service_, kVerifierAccount, [done = std::move(done)](KeychainData bytes) {
        if (!bytes)
            return done(std::nullopt);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError())
            return done(std::nullopt);
        done(std::move(text));
    });
}

void KeychainStore::save(const QByteArray& data, const QString& account, bool replaceOnFailure,
                         std::function<void(bool)> done) {
    if (!done)
        done = [](bool) {};
    Keychain* keychain = &keychain_;
    const std::weak_ptr<const int> alive = keychain_.lifetime();
    const QString service = service_;
    auto add = [keychain, alive, service, account, data, done] {
        if (alive.expired())
            return done(false);
        keychain->add(service, account, data,
                      [done](KeychainStatus added) { done(added == KeychainStatus::Success); });
    };
    keychain_.update(
        service, account, data,
        [keychain, alive, service, account, replaceOnFailure, add, done](KeychainStatus updated) {
            if (updated == KeychainStatus::Success)
                return done(true);
            if (updated == KeychainStatus::ItemNotFound)
                return add();
            if (!replaceOnFailure || alive.expired())
                return done(false);
            keychain->remove(service, account, [add](KeychainStatus) { add(); });
        });
}

void KeychainStore::savePendingVerifier(const QString& verifier, std::function<void(bool)> done) {
    save(verifier.toUtf8(), kVerifierAccount, false, std::move(done));
}

void KeychainStore::remove(const QString& account, std::function<void()> done) {
    keychain_.remove(service_, account, [done = std::move(done)](KeychainStatus) {
        if (done)
            done();
    });
}

} // namespace zv
