// The edit overrides and the edit path cache: built, started and torn down by the application
// object. The overrides come from the service's web host; the application's activation asks them
// to refresh when a day has passed.

#include "app/Application.h"

#include "editing/EditOverrideService.h"
#include "editing/EditPathCache.h"
#include "foundation/UserDefaults.h"

#include <QGuiApplication>
#include <QUrl>

namespace zv {

void Application::startText() {
    EditOverrideService::Config overridesConfig;
    overridesConfig.host =
        service_.baseUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    editOverrides_ = std::make_unique<EditOverrideService>(*defaults_, std::move(overridesConfig));
    editOverrides_->start();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, editOverrides_.get(),
                         [service = editOverrides_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 service->handleDidBecomeActive();
                         });
    started(QStringLiteral("edit overrides"), [this] { editOverrides_.reset(); });

    editPathCache_ = std::make_unique<EditPathCache>(*defaults_);
    started(QStringLiteral("edit path cache"), [this] { editPathCache_.reset(); });
}

} // namespace zv
