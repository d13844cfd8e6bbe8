#pragma once

#include "platform/appearance/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace zv {

// org.freedesktop.portal.Settings on the session bus: Read("org.freedesktop.appearance",
// "color-scheme") and its SettingChanged signal.
class PortalDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalDesktopAppearance() override;

    void readColorScheme(SchemeDone done) override;
    void watch() override;
    void stopWatching() override;

    // The scheme in a Read answer or a SettingChanged value (a variant, possibly wrapped again).
    static std::optional<DesktopColorScheme> schemeFromVariant(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection bus_;
    bool watching_ = false;
};

} // namespace zv
