#include "views/AccountPageModel.h"

#include "history/HistoryStore.h"

#include "stores/AccountStore.h"
#include "stores/ConfirmCenter.h"
#include "stores/SessionStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace detail_AccountPageModel {

QString tr(const char* text) {
    return QCoreApplication::translate("KontoView", text);
}

} // namespace detail_AccountPageModel

bool deleteAccountConfirmed(const QString& email, const QString& typed) {
    return !email.isEmpty() && QString::compare(typed.trimmed(), email, Qt::CaseInsensitive) == 0;
}

AccountPageModel::AccountPageModel(SessionStore& session, AccountStore& account, ConfirmCenter& confirm,
                                   HistoryWipe& history)
    : session_(session), account_(account), confirm_(confirm), history_(history) {
    connect(&session_, &SessionStore::sessionChanged, this, &AccountPageModel::sessionChanged);
    connect(&account_, &AccountStore::actionErrorChanged, this, &AccountPageModel::actionErrorChanged);
    connect(&account_, &AccountStore::isDeletingChanged, this, &AccountPageModel::isDeletingChanged);
    // The sheet belongs to a signed-in window: it goes when the session ends.
    connect(&session_, &SessionStore::sessionChanged, this, [this] {
        if (!session_.session())
            setSheetShown(false);
    });
}

QString AccountPageModel::displayName() const {
    return session_.session() ? session_.session()->profile.displayName : QStringLiteral("–");
}

QString AccountPageModel::email() const {
    return session_.session() ? session_.session()->profile.email : QString();
}

QString AccountPageModel::actionError() const {
    return account_.actionErrorText();
}

bool AccountPageModel::isDeleting() const {
    return account_.isDeleting();
}

void AccountPageModel::pageShown() {
    account_.refresh();
}

void AccountPageModel::requestSignOut() {
    using detail_AccountPageModel::tr;
    ConfirmRequest request;
    request.title = QCoreApplication::translate("KontoView", "Abmelden?");
    request.message = QCoreApplication::translate(
        "KontoView",
        "Dein Diktat-Verlauf bleibt auf diesem Gerät. Lösche ihn mit, wenn du das Gerät teilst.");
    const QPointer<SessionStore> session(&session_);
    request.actions.push_back({QUuid::createUuid(), QCoreApplication::translate("KontoView", "Abmelden"),
                               ConfirmRequest::Action::Role::standard, [session] {
                                   if (session)
                                       session->signOut();
                               }});
    HistoryWipe* wipe = &history_;
    request.actions.push_back({QUuid::createUuid(),
                               QCoreApplication::translate("KontoView", "Abmelden & Verlauf löschen"),
                               ConfirmRequest::Action::Role::destructive, [session, wipe] {
                                   // The sign-out waits for the wipe to return.
                                   auto signOut = [session] {
                                       if (session)
                                           session->signOut();
                                   };
                                   wipe->wipeAll(signOut);
                               }});
    request.cancelLabel = QCoreApplication::translate("KontoView", "Abbrechen");
    confirm_.raise(std::move(request));
}

void AccountPageModel::requestDeleteAccount() {
    using detail_AccountPageModel::tr;
    ConfirmRequest request;
    request.title = QCoreApplication::translate("KontoView", "Konto wirklich löschen?");
    request.message = QCoreApplication::translate(
        "KontoView", "Das entfernt dein Konto und alle Daten unwiderruflich – lokal und auf dem Server "
                     "(Verlauf, Wörterbuch, Ersetzungen, Profil, Verbrauch).");
    const QPointer<AccountPageModel> self(this);
    request.actions.push_back({QUuid::createUuid(), QCoreApplication::translate("KontoView", "Weiter"),
                               ConfirmRequest::Action::Role::destructive, [self] {
                                   if (!self)
                                       return;
                                   self->account_.clearActionError();
                                   self->setSheetShown(true);
                               }});
    request.cancelLabel = QCoreApplication::translate("KontoView", "Abbrechen");
    confirm_.raise(std::move(request));
}

void AccountPageModel::closeSheet() {
    setSheetShown(false);
    account_.clearActionError();
}

void AccountPageModel::deleteAccount(const QString& typed) {
    if (!isConfirmed(typed) || account_.isDeleting())
        return;
    account_.deleteAccount();
}

void AccountPageModel::setSheetShown(bool shown) {
    if (sheetShown_ == shown)
        return;
    sheetShown_ = shown;
    Q_EMIT sheetShownChanged();
}

} // namespace zv
