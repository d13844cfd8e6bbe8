#include "session/SignedInAccount.h"

#include "stores/SessionStore.h"

namespace zv {

SignedInAccount::SignedInAccount(SessionStore* store) : store_(store) {}

void SignedInAccount::authExpired() {
    if (store_)
        store_->handleUnauthorized(std::nullopt);
}

} // namespace zv
