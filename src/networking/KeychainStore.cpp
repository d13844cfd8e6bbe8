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

std::optional<KeychainStore::Credential> KeychainStore::loadCredential() const {
    auto bytes = keychain_.find(service_, kCredentialAccount);
    if (!bytes)
        return std::nullopt;
    return decodeCredential(*bytes);
}

std::optional<QString> KeychainStore::loadPendingVerifier() const {
    auto bytes = keychain_.find(service_, kVerifierAccount);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool KeychainStore::save(const QByteArray& data, const QString& account, bool replaceOnFailure) {
    const KeychainStatus updated = keychain_.update(service_, account, data);
    if (updated == KeychainStatus::Success)
        return true;
    if (updated != KeychainStatus::ItemNotFound) {
        if (!replaceOnFailure)
            return false;
        keychain_.remove(service_, account);
    }
    return keychain_.add(service_, account, data) == KeychainStatus::Success;
}

bool KeychainStore::savePendingVerifier(const QString& verifier) {
    return save(verifier.toUtf8(), kVerifierAccount, false);
}

void KeychainStore::remove(const QString& account) {
    keychain_.remove(service_, account);
}

} // namespace zv
