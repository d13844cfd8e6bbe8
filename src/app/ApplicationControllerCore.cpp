// The dictation pipeline's own wiring: the collaborators the application object owns, the
// platform-facing work they do for it, and the one configure call that makes the controller
// follow its collaborators (made by the one-time wiring, in its place). The controller then decides from the
// sign-in and the onboarding whether it runs.

#include "app/Application.h"

#include "audio/OtherAudioControl.h"
#include "audio/Tones.h"
#include "controller/DictationPipeline.h"
#include "fields/FrontmostContext.h"
#include "fields/StartField.h"
#include "networking/APIClient.h"
#include "networking/ApiTelemetry.h"
#include "platform/audio/TonePlayer.h"
#include "rescue/NetworkRecoveryMonitor.h"
#include "shell/PrivacyPanes.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace zv {

void Application::startControllerCore() {
    DictationPipeline* c = controller_.get();
    startControllerEditCommands();

    // The network follows the controller's enabling from now on. A report already on its way to
    // the main queue finds the monitor gone and does nothing.
    auto network = std::make_shared<QMetaObject::Connection>();
    if (networkMonitor_)
        *network = QObject::connect(networkMonitor_.get(), &NetworkRecoveryMonitor::availabilityChanged, c,
                                    [c](bool online) { c->noteNetworkAvailability(online); });
    // Clean-up requests report their outcome to the diagnostic log.
    client_->setCleanupTelemetry(&diagnosticsCleanupTelemetry());

    auto activation = std::make_shared<QMetaObject::Connection>();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        *activation = QObject::connect(gui, &QGuiApplication::applicationStateChanged, c,
                                       [c](Qt::ApplicationState state) {
                                           if (state == Qt::ApplicationActive)
                                               c->applicationDidBecomeActive();
                                       });

    started(QStringLiteral("dictation pipeline wiring"), [this, activation, network] {
        QObject::disconnect(*activation);
        QObject::disconnect(*network);
        if (client_)
            client_->setCleanupTelemetry(nullptr);
    });
}

void Application::configureController() {
    if (!controller_)
        return;
    controller_->configure();
    controller_->applyEnableRule();
    // Once, after the enable rule: a switch-off clears the notice list.
    announceRefusedHistory();
}

} // namespace zv
