// The global dictation keys: one monitor on the platform's key tap, and the system notices it
// listens to. The shortcuts it matches and its callbacks belong to the dictation pipeline, which
// keeps them in step with the settings (and the agent key with agent mode) once configured.

#include "app/Application.h"
#include "components/HotkeyCaptureController.h"
#include "fields/FieldNavigation.h"
#include "fields/Interruption.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/activation/Activation.h"
#include "platform/events/KeyEvents.h"
#include "platform/workspace/Workspace.h"

#include <QGuiApplication>

namespace zv {

void Application::startHotkeys() {
    GlobalHotkeyMonitor::Config config;
    config.tap = platform_.eventTap;
    hotkeys_ = GlobalHotkeyMonitor::create(std::move(config), hotkeyPeer_);
    // The tap keeps the physical modifiers and the user's typing counters current for the field
    // layer, which is started first and so outlives the tap thread.
    UserInputObserver* userInput = userInput_.get();
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::physicalFlagsChanged, hotkeys_.get(),
        [](quint64 flags) { PhysicalModifiers::shared().noteFlags(static_cast<std::uint32_t>(flags)); },
        Qt::DirectConnection);
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::physicalFlagsReset, hotkeys_.get(),
        [] { PhysicalModifiers::shared().noteReset(); }, Qt::DirectConnection);
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::userKeyDown, hotkeys_.get(),
        [userInput] { userInput->noteKeyDown(); }, Qt::DirectConnection);
    QObject::connect(
        hotkeys_.get(), &GlobalHotkeyMonitor::tapStateChanged, hotkeys_.get(),
        [userInput](bool active) { userInput->noteTap(active); }, Qt::DirectConnection);
    hotkeySubscription_ = std::make_unique<QObject>();
    const QObject* context = hotkeySubscription_.get();
    GlobalHotkeyMonitor* monitor = hotkeys_.get();

    // A key latched across a suspend or a lock is forgotten when the system comes back; the
    // Return presses held back go at the sleep or the lock.
    Workspace* workspace = platform_.workspace.get();
    QObject::connect(workspace, &Workspace::applicationActivated, context, [monitor](std::int64_t pid) {
        monitor->noteFrontApplication(static_cast<std::int32_t>(pid));
    });
    QObject::connect(workspace, &Workspace::willSleep, context, [monitor] { monitor->noteWillSleep(); });
    QObject::connect(workspace, &Workspace::didWake, context, [monitor] { monitor->noteWake(); });
    QObject::connect(workspace, &Workspace::screenLocked, context,
                     [monitor] { monitor->noteScreenLocked(); });
    QObject::connect(workspace, &Workspace::screenUnlocked, context, [monitor] { monitor->noteUnlock(); });

    // While a shortcut recorder of ours records and we are the active application, the keys go to
    // the recorder as typed rather than to the shortcuts they may already belong to.
    Activation* activation = platform_.activation.get();
    const auto pauseForRecorder = [monitor, activation] {
        monitor->setPaused(HotkeyCaptureController::active() && activation && activation->isActive());
    };
    QObject::connect(&HotkeyCaptureController::recording(), &HotkeyRecording::changed, context,
                     pauseForRecorder);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, context,
                         [pauseForRecorder](Qt::ApplicationState) { pauseForRecorder(); });

    monitor->install();
    started(QStringLiteral("hotkeys"), [this] {
        QObject::disconnect(&HotkeyCaptureController::recording(), &HotkeyRecording::changed, nullptr,
                            nullptr);
        hotkeySubscription_.reset();
        hotkeys_->uninstall();
        hotkeys_.reset();
    });
}

} // namespace zv
