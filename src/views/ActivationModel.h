#pragma once
// The sign-in page's state: the session store's hand-over (`isRedeeming`, `authError`), its two
// starts (sign-in and registration) and the link texts under the button, whose terms and privacy
// addresses come from the web site setting (https only; without one the words stay plain text).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

class SessionStore;

class ActivationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the sign-in page's model")
    Q_PROPERTY(bool isRedeeming READ isRedeeming NOTIFY isRedeemingChanged)
    Q_PROPERTY(QString authError READ authError NOTIFY authErrorChanged)
    // The sign-in waits for the user to unlock the keyring in the desktop's dialog.
    Q_PROPERTY(bool waitsForKeychain READ waitsForKeychain NOTIFY waitsForKeychainChanged)
    Q_PROPERTY(QString registerLink READ registerLink CONSTANT)
    Q_PROPERTY(QString legalLinks READ legalLinks CONSTANT)
    // "de" or "en", for the hero animation's texts.
    Q_PROPERTY(QString language READ language CONSTANT)

public:
    // `webSite`: the site's base setting; `language`: the interface language ("de" or "en").
    ActivationModel(SessionStore* session, QUrl webSite, QString language);
    ~ActivationModel() override;

    bool isRedeeming() const;
    QString authError() const;
    bool waitsForKeychain() const;
    QString registerLink() const;
    QString legalLinks() const;
    QString language() const { return language_; }

    // "Im Browser anmelden".
    Q_INVOKABLE void signIn();
    // An action link of the page's texts: only "register" does something.
    Q_INVOKABLE void linkAction(const QString& name);

Q_SIGNALS:
    void isRedeemingChanged();
    void authErrorChanged();
    void waitsForKeychainChanged();

private:
    QPointer<SessionStore> session_;
    QUrl webSite_;
    QString language_;
};

} // namespace zv
