// The views of the content modules: one settings page model per module, and the presenter of a
// module's setup card in the main window, with the dictation pipeline's side of its practice;
// and the presenter of what the main window lays over its content (messages, announcements,
// module setups and welcomes).

#include "app/Application.h"

#include "audio/AudioInputDevices.h"
#include "components/Links.h"
#include "controller/DictationPipeline.h"
#include "devices/DictationDeviceController.h"
#include "networking/AppCompatibilityGate.h"
#include "session/DictationSession.h"
#include "shell/PrivacyPanes.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"
#include "views/AccountMessagePresenter.h"
#include "views/module-setup/DictationSetupPractice.h"
#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/settings/ModuleSettingsModel.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace zv {

void Application::startModuleViews() {
    moduleViews_ = std::make_unique<ModuleViews>(ModuleViewStores{settings_.get(), confirmCenter_.get(),
                                                                  router_.get(), devices_.get(),
                                                                  controller_.get(), inputDevices_.get()});
    setupPractice_ = std::make_unique<DictationSetupPractice>(controller_.get(), *permissionAccess_);
    auto card = std::make_unique<ModuleSetupCardModel>(*settings_, dictionary_.get(), devices_.get(),
                                                       moduleViews_.get(), *setupPractice_);
    ModuleSetupCardModel* cardModel = card.get();
    // The message presenter decides when a setup card may cover the main window.
    moduleSetup_ = std::make_unique<ModuleSetupPresenter>(std::move(card));
    AccountMessagePresenter::Inputs messages;
    messages.messages = accountMessages_.get();
    messages.announcements = announcements_.get();
    messages.router = router_.get();
    messages.controller = controller_.get();
    messages.confirm = confirmCenter_.get();
    messages.gate = gate_.get();
    messages.defaults = &settings_->defaults();
    messages.images = announcementImages_.get();
    messages.appVersion = AppCompatibilityGate::currentAppVersion();
    // Only https links on the service's own hosts reach the opener, and only on a click.
    messagePresenter_ =
        std::make_unique<AccountMessagePresenter>(std::move(messages), *desktopOpener_, *moduleSetup_);
    QObject::connect(moduleSetup_.get(), &ModuleSetupPresenter::cardClosed, messagePresenter_.get(),
                     &AccountMessagePresenter::moduleSetupClosed);

    std::vector<QMetaObject::Connection> connections;
    if (controller_)
        connections.push_back(QObject::connect(controller_.get(),
                                               &DictationPipeline::needsAccessibilityChanged, cardModel,
                                               &ModuleSetupCardModel::accessibilityChanged));
    // The practice takes the dictation's result as the pipeline publishes it, a processed text
    // included.
    if (controller_) {
        const PublishedDictation* published = &controller_->published();
        connections.push_back(QObject::connect(
            published, &PublishedDictation::lastResultChanged, cardModel,
            [cardModel, published] { cardModel->practiceResultArrived(published->lastResult()); }));
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connections.push_back(QObject::connect(gui, &QGuiApplication::applicationStateChanged, cardModel,
                                               [cardModel](Qt::ApplicationState state) {
                                                   cardModel->applicationActiveChanged(state ==
                                                                                       Qt::ApplicationActive);
                                               }));
    started(QStringLiteral("module views"), [this, connections] {
        for (const auto& c : connections)
            QObject::disconnect(c);
        messagePresenter_.reset();
        moduleSetup_.reset();
        setupPractice_.reset();
        moduleViews_.reset();
    });
}

} // namespace zv
