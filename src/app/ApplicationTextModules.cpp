// The text-module library joined to the application: the store with its snapshot folder in the
// application's support folder, following the session; and the dictation controller's seam to it
// (whether modules are usable, matching a spoken module command over the switched-on modules,
// recording a module's use, and the module names the speech stream is told to expect); and the
// editor of one module, which the main window shows over the library.

#include "app/Application.h"

#include "app/ApplicationSeams.h"
#include "foundation/ApplicationPaths.h"
#include "paste/TextModuleStarter.h"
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
    textModuleEditor_ =
        std::make_unique<TextModuleEditorModel>(*textModules_, *confirmCenter_, *settings_, platform_.pasteboard);
    started(QStringLiteral("text-module editor"), [this] { textModuleEditor_.reset(); });
}

bool ApplicationTextModules::usable() const {
    return store_ && store_->isLoaded();
}

bool ApplicationTextModules::ready() const {
    return store_ && store_->isLoaded();
}

std::optional<TextModuleCommand> ApplicationTextModules::match(const QString& text,
                                                               const std::optional<QString>& before,
                                                               const QString& language) const {
    if (!store_)
        return std::nullopt;
    return TextModuleCommandRules::match(before, text, language, store_->enabledModules());
}

void ApplicationTextModules::recordUse(const QUuid& moduleID, WallTime usedAt) {
    if (store_)
        store_->recordUse(moduleID, usedAt);
}

void ApplicationTextModules::advanceGeneration() {
    if (const auto starter = starter_.lock())
        starter->cancel();
}

std::optional<QStringList> textModuleNamesFor(const TextModuleStore* store) {
    if (!store || !store->isLoaded())
        return std::nullopt;
    // The names do not depend on the language; only the lead words do.
    return TextModuleCommandRules::speechHints(QString(), store->enabledModules(),
                                               [store](const QUuid& id) { return store->lastUsed(id); })
        .names;
}

} // namespace zv
