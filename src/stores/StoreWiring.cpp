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

namespace detail_StoreWiring {
// The connections of the settings telemetry to the store, and the store's snapshots it asks for.
class SettingsTelemetryWatch final : public QObject, public SettingsSnapshots {
public:
    SettingsTelemetryWatch(SettingsTelemetry& telemetry, SettingsStore& settings, const LoginItem& loginItem)
        : telemetry_(telemetry), store_(&settings), loginItem_(loginItem) {}
    ~SettingsTelemetryWatch() override { telemetry_.stop(); }

    std::optional<SettingsSnapshot> snapshotAt(std::int64_t nowMs) const override {
        if (!store_)
            return std::nullopt;
        return settingsSnapshot(telemetry_, *store_, loginItem_, nowMs);
    }

private:
    SettingsTelemetry& telemetry_;
    QPointer<SettingsStore> store_;
    const LoginItem& loginItem_;
};
} // namespace detail_StoreWiring

std::unique_ptr<QObject> connectSettingsTelemetry(SettingsTelemetry& telemetry, SettingsStore& settings,
                                                  const LoginItem& loginItem) {
    auto watch = std::make_unique<detail_StoreWiring::SettingsTelemetryWatch>(telemetry, settings, loginItem);
    QObject::connect(&settings, &SettingsStore::willChange, watch.get(),
                     [t = &telemetry] { t->settingsChanged(); });
    QObject::connect(&settings.defaults(), &UserDefaults::valueChanged, watch.get(),
                     [t = &telemetry] { t->settingsChanged(); });
    telemetry.start(*watch);
    return watch;
}

} // namespace zv
