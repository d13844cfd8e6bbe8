#include "support/TestSessionStore.h"

#include "foundation/ExternalOpener.h"
#include "networking/AccountTypes.h"
#include "stores/SessionStore.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace zv::test {

std::unique_ptr<SessionStore> makeTestSessionStore(KeychainStore& keys, UserDefaults& defaults,
                                                   APIClient& client) {
    SessionStore::Dependencies deps;
    deps.keychain = &keys;
    deps.defaults = &defaults;
    deps.client = &client;
    deps.webBaseURL = QStringLiteral("https://web.example");
    deps.deviceLabel = QStringLiteral("Testrechner");
    // Takes every page as opened and keeps nothing.
    struct NoBrowser final : ExternalOpener {
        bool openExternal(const QUrl&) override { return true; }
    };
    static NoBrowser browser;
    auto store = std::make_unique<SessionStore>(deps, browser);
    store->restore();
    scheduler().settle();
    return store;
}

void signInTestUser(SessionStore& store, const QString& token, qint64 user) {
    const auto reply = decodeAuthResponse(
        QStringLiteral(R"({"token":"%1","expires_at":"2099-01-01T00:00:00Z","user":{"id":%2,)"
                       R"("organisation_id":3,"email":"a@b.c","display_name":"Ada","role":"member"}})")
            .arg(token)
            .arg(user)
            .toUtf8());
    EXPECT_TRUE(reply);
    if (reply)
        awaitCall<bool>([&](auto done) { store.persistSession(*reply, done); });
}

} // namespace zv::test
