#pragma once
// The signed-in account as a dictation session reports to it: an expired sign-in during a
// dictation drops the session through the session store (nothing once the store is gone).

#include "session/DictationSessionPeers.h"

#include <QPointer>

namespace zv {

class SessionStore;

class SignedInAccount final : public SessionAccount {
public:
    explicit SignedInAccount(SessionStore* store);
    void authExpired() override;

private:
    QPointer<SessionStore> store_;
};

} // namespace zv
