#include "views/ActivationModel.h"

#include "models/WebSite.h"
#include "stores/SessionStore.h"

#include <QCoreApplication>

namespace zv {

namespace detail_ActivationModel {
QString tr(const char* text) {
    return QCoreApplication::translate("ActivationView", text);
}

// A markdown link to the site's page at `path`, or the escaped words alone without a site.
QString siteLink(const QString& words, const QUrl& site, const QString& path) {
    const std::optional<QUrl> url = webSiteAddress(site, path);
    if (!url)
        return words;
    return QStringLiteral("[%1](%2)").arg(words, url->toString(QUrl::FullyEncoded));
}
} // namespace detail_ActivationModel

ActivationModel::ActivationModel(SessionStore* session, QUrl webSite, QString language)
    : session_(session), webSite_(std::move(webSite)), language_(std::move(language)) {
    if (!session_)
        return;
    connect(session_, &SessionStore::isRedeemingChanged, this, &ActivationModel::isRedeemingChanged);
    connect(session_, &SessionStore::authErrorChanged, this, &ActivationModel::authErrorChanged);
    connect(session_, &SessionStore::waitsForKeychainChanged, this,
            &ActivationModel::waitsForKeychainChanged);
}

ActivationModel::~ActivationModel() = default;

bool ActivationModel::isRedeeming() const {
    return session_ && session_->isRedeeming();
}

QString ActivationModel::authError() const {
    return session_ ? session_->authErrorText() : QString();
}

bool ActivationModel::waitsForKeychain() const {
    return session_ && session_->waitsForKeychain();
}

QString ActivationModel::registerLink() const {
    using detail_ActivationModel::tr;
    return QCoreApplication::translate("ActivationView",
                                       "Noch kein Konto? [Konto erstellen](zvaction://register)");
}

QString ActivationModel::legalLinks() const {
    using detail_ActivationModel::siteLink;
    using detail_ActivationModel::tr;
    return QCoreApplication::translate("ActivationView",
                                       "Mit deiner Anmeldung akzeptierst du unsere %1 und die %2.")
        .arg(siteLink(QCoreApplication::translate("ActivationView", "Nutzungsbedingungen"), webSite_,
                      QStringLiteral("/nutzungsbedingungen.php")),
             siteLink(QCoreApplication::translate("ActivationView", "Datenschutzerklärung"), webSite_,
                      QStringLiteral("/datenschutz.php")));
}

void ActivationModel::signIn() {
    if (session_)
        session_->startBrowserLogin(false);
}

void ActivationModel::linkAction(const QString& name) {
    if (name == QLatin1String("register") && session_)
        session_->startBrowserLogin(true);
}

} // namespace zv
