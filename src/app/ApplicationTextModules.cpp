// The text-module library joined to the application: the store with its snapshot folder in the
// application's support folder, following the session; and the editor of one module, which the
// main window shows over the library.

#include "app/Application.h"

#include "foundation/ApplicationPaths.h"
#include "paste/TextModuleStarter.h"
#include "stores/LibraryTextModules.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleCommandRules.h"
#include "stores/TextModuleStore.h"
#include "views/textmodules/TextModuleEditorModel.h"

#include <QGuiApplication>

namespace zv {

void Application::startTextModules(const ApplicationPaths& paths) {
    const QString support = paths.applicationSupport();
    const bool haveSupport = !support.isEmpty() && makePrivateDirectory(support);
    textModules_ = std::make_unique<TextModuleStore>(TextModuleStore::Setup{
        .defaults = defaults_, .directory = haveSupport ? support : QString(), .client = client_.get()});
    textModules_->configure(settings_.get(), session_.get());
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, textModules_.get(),
                         [store = textModules_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 store->appDidBecomeActive();
                         });
    }
    started(QStringLiteral("text modules"), [this] { textModules_.reset(); });
}

void Application::startTextModuleViews() {
    textModuleEditor_ = std::make_unique<TextModuleEditorModel>(*textModules_, *confirmCenter_, *settings_,
                                                                platform_.pasteboard);
    started(QStringLiteral("text-module editor"), [this] { textModuleEditor_.reset(); });
}

} // namespace zv
