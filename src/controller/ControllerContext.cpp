#include "controller/ControllerContext.h"

#include "fields/FieldTextAccessor.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

SettingsStore* ControllerContext::settings() const {
    return state_.links.settings.data();
}

SessionStore* ControllerContext::store() const {
    return state_.links.store.data();
}

HistoryStore* ControllerContext::history() const {
    return state_.links.history.data();
}

AccountStore* ControllerContext::account() const {
    return state_.links.account.data();
}

FieldTextAccessor* ControllerContext::fields() const {
    return state_.links.fieldAccess ? state_.links.fieldAccess : FieldTextAccessor::shared();
}

APIClient* ControllerContext::api() const {
    return state_.links.api ? state_.links.api : APIClient::shared();
}

bool ControllerContext::signedIn() const {
    return store() && store()->session().has_value();
}

std::optional<QString> ControllerContext::sessionToken() const {
    if (!signedIn())
        return std::nullopt;
    return store()->session()->token;
}

std::optional<QString> ControllerContext::signedInUserID() const {
    if (!signedIn())
        return std::nullopt;
    return QString::number(store()->session()->profile.id);
}

} // namespace zv
