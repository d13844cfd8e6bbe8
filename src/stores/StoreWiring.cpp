#include "stores/StoreWiring.h"

#include "diagnostics/SettingsTelemetry.h"
#include "foundation/UserDefaults.h"
#include "stores/AccountMessageStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsSnapshotSource.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

void connectAccountMessages(AccountMessageStore& messages, SessionStore* session, AccountStore* account) {
    if (session)
        QObject::connect(&messages, &AccountMessageStore::unauthorized, session,
                         [session](const QString& token) { session->handleUnauthorized(token); });
    if (session) {
        auto last = std::make_shared<std::optional<Session>>(session->session());
        auto apply = [target = &messages](const std::optional<Session>& s) {
            if (s)
                target->applySession(s->profile.id, s->token);
            else
                target->applySession(std::nullopt, std::nullopt);
        };
        apply(*last);
        // Only a change of the token starts over; a new profile name keeps what was fetched.
        QObject::connect(session, &SessionStore::sessionChanged, &messages, [session, last, apply] {
            if (SessionStore::sameSessionToken(*last, session->session()))
                return;
            *last = session->session();
            apply(*last);
        });
    }
    if (account) {
        if (account->usage())
            messages.usageAvailable();
        QObject::connect(account, &AccountStore::usageChanged, &messages, [target = &messages, account] {
            if (account->usage())
                target->usageAvailable();
        });
    }
}

std::unique_ptr<QObject> connectSettingsTelemetry(SettingsTelemetry& telemetry, SettingsStore& settings,
                                                  const LoginItem& loginItem) {
    auto subscription = std::make_unique<QObject>();
    QObject::connect(&settings, &SettingsStore::willChange, subscription.get(),
                     [t = &telemetry] { t->settingsChanged(); });
    QObject::connect(&settings.defaults(), &UserDefaults::valueChanged, subscription.get(),
                     [t = &telemetry] { t->settingsChanged(); });
    QPointer<SettingsStore> store(&settings);
    const LoginItem* login = &loginItem;
    telemetry.start(
        [store, reader = &telemetry, login](std::int64_t nowMs) -> std::optional<SettingsSnapshot> {
            if (!store)
                return std::nullopt;
            return settingsSnapshot(*reader, *store, *login, nowMs);
        });
    return subscription;
}

} // namespace zv
