#include "platform/appearance/linux/PortalDesktopAppearance.h"

#include "foundation/MainQueue.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zv {

namespace detail_PortalDesktopAppearance {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

} // namespace detail_PortalDesktopAppearance

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus) : bus_(std::move(bus)) {}

PortalDesktopAppearance::~PortalDesktopAppearance() {
    stopWatching();
}

std::optional<DesktopColorScheme> PortalDesktopAppearance::schemeFromVariant(const QVariant& value) {
    QVariant v = value;
    // Read answers a variant inside a variant; unwrap however deep it comes.
    for (int depth = 0;
         depth < 4 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        v.value<QDBusArgument>() >> inner;
        v = inner.variant();
    }
    bool ok = false;
    const uint number = v.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return desktopColorSchemeFromValue(number);
}

void PortalDesktopAppearance::readColorScheme(SchemeDone done) {
    namespace d = detail_PortalDesktopAppearance;
    // One answer only: the reply or the time-out, whichever comes first.
    auto answer = std::make_shared<std::function<void(std::optional<DesktopColorScheme>)>>(std::move(done));
    auto finish = [answer](std::optional<DesktopColorScheme> scheme) {
        if (auto fn = std::exchange(*answer, nullptr))
            fn(scheme);
    };
    if (!bus_.isConnected()) {
        MainQueue::instance().post([finish] { finish(std::nullopt); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(d::service, d::path, d::interface, QStringLiteral("Read"));
    call << d::group << d::key;
    // Qt's own time-out is a backstop well beyond ours.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10000), this);
    Cancellable timeout =
        MainQueue::instance().asyncAfter(kReadTimeout, [finish, watcher = QPointer(watcher)] {
            if (watcher)
                watcher->deleteLater();
            finish(std::nullopt);
        });
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [finish, timeout](QDBusPendingCallWatcher* w) {
        timeout.cancel();
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            finish(std::nullopt);
            return;
        }
        finish(schemeFromVariant(reply.arguments().first()));
    });
}

void PortalDesktopAppearance::watch() {
    namespace d = detail_PortalDesktopAppearance;
    if (watching_ || !bus_.isConnected())
        return;
    watching_ = bus_.connect(d::service, d::path, d::interface, QStringLiteral("SettingChanged"), this,
                             SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalDesktopAppearance::stopWatching() {
    namespace d = detail_PortalDesktopAppearance;
    if (!watching_)
        return;
    bus_.disconnect(d::service, d::path, d::interface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
    watching_ = false;
}

void PortalDesktopAppearance::settingChanged(const QString& group, const QString& key,
                                             const QDBusVariant& value) {
    if (group != detail_PortalDesktopAppearance::group || key != detail_PortalDesktopAppearance::key)
        return;
    if (const auto scheme = schemeFromVariant(value.variant()))
        Q_EMIT colorSchemeChanged(*scheme);
}

} // namespace zv
