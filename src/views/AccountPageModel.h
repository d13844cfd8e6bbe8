#pragma once
// The account page and its delete-account sheet: who is signed in, signing out (with or without
// wiping the history first) and deleting the account after the e-mail address was typed. Every
// destructive step goes through the confirmation centre first.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zv {

class AccountStore;
class ConfirmCenter;
class HistoryWipe;
class SessionStore;

// The typed text, trimmed, equals a non-empty address ignoring case.
bool deleteAccountConfirmed(const QString& email, const QString& typed);

class AccountPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the account page's model")
    // "–" when nobody is signed in.
    Q_PROPERTY(QString displayName READ displayName NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QString email READ email NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged FINAL)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged FINAL)
    // The delete-account sheet is shown.
    Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY sheetShownChanged FINAL)

public:
    // `history` is wiped on "Abmelden & Verlauf löschen"; it outlives the confirmations raised here.
    AccountPageModel(SessionStore& session, AccountStore& account, ConfirmCenter& confirm,
                     HistoryWipe& history);

    QString displayName() const;
    QString email() const;
    QString actionError() const;
    bool isDeleting() const;
    bool sheetShown() const { return sheetShown_; }

    // The page came on screen: the account is read again (which clears the error).
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void requestSignOut();
    Q_INVOKABLE void requestDeleteAccount();
    // The sheet's cancel, the dimmed area and Escape: closes the sheet, then clears the error.
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE bool isConfirmed(const QString& typed) const {
        return deleteAccountConfirmed(email(), typed);
    }
    // The sheet's delete button; only with the address typed.
    Q_INVOKABLE void deleteAccount(const QString& typed);

Q_SIGNALS:
    void sessionChanged();
    void actionErrorChanged();
    void isDeletingChanged();
    void sheetShownChanged();

private:
    void setSheetShown(bool shown);

    SessionStore& session_;
    AccountStore& account_;
    ConfirmCenter& confirm_;
    HistoryWipe& history_;
    bool sheetShown_ = false;
};

} // namespace zv
