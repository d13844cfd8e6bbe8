#pragma once
// The onboarding pages' services over real stores, a real dictation pipeline and session, a
// device controller with scripted drivers, the windows' real key source, a probe on a recording
// engine, and an input device list that the test sets.

#include "audio/LevelProbe.h"
#include "components/MainShortcutFieldModel.h"
#include "components/WindowKeyTap.h"
#include "controller/DictationPipeline.h"
#include "devices/DictationDeviceController.h"
#include "devices/DictationDeviceIntents.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/InputDeviceFakes.h"
#include "support/LevelProbeFakes.h"
#include "support/PermissionFakes.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/TelemetrySinkFake.h"
#include "support/TestEnvironment.h"
#include "views/onboarding/OnboardingStepServices.h"

#include <gtest/gtest.h>

#include <mutex>

namespace zv::test {

// A dictation device as its driver reports it.
class ScriptedDeviceDriver final : public DictationDeviceDriver {
public:
    DictationDeviceIntents& intents() override { return intents_; }
    bool isConnected() const override { return product.has_value(); }
    std::optional<QString> modelLabel() const override { return label; }
    bool eventModeProblem() const override { return false; }
    std::optional<DictationDeviceProduct> connectedProduct() const override { return product; }
    bool hidOpenFailed() const override { return false; }
    void bind(SettingsStore*, std::shared_ptr<DictationPhaseFeed>) override {}
    void start() override {}
    void lightsOff() override {}

    void connect(DictationDeviceProduct p, QString l) {
        product = std::move(p);
        label = std::move(l);
        Q_EMIT stateChanged();
    }

    std::optional<DictationDeviceProduct> product;
    std::optional<QString> label;

private:
    DictationDeviceIntents intents_;
};

class FixedMicrophonePermission final : public MicrophonePermission {
public:
    MicrophoneAuthorization status() const override { return answer; }
    void requestAccess(Answer answer) override { answer(false); }
    MicrophoneAuthorization answer = MicrophoneAuthorization::authorized;
};

// The controller's peers, the sound counting its warm-ups.
struct CountingAudioSeam {
    test::SeamFakes fakes;
    int warmUps = 0;
    CountingAudioSeam() {
        fakes.audio.on.warmUpAudio = [this] { ++warmUps; };
    }
};

inline AudioInputDevice inputDevice(std::uint32_t id, const char* name, bool builtIn = false) {
    return {id, QStringLiteral("uid-%1").arg(id), QString::fromUtf8(name), builtIn, false};
}

inline DictationDeviceProduct speechMike() {
    return {0x0911, QStringLiteral("SpeechMike Premium Air"), true, DictationDeviceClass::speechmike};
}

class OnboardingStepFixture : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<UserDefaults>(makeTempDir(QStringLiteral("onboarding")) +
                                                  QStringLiteral("/defaults.json"));
        settings = std::make_unique<SettingsStore>(*defaults);
        telemetry = DeviceTelemetry::create(telemetrySink);
        devices = std::make_unique<DictationDeviceController>(
            std::vector<std::shared_ptr<DictationDeviceDriver>>{first, second}, telemetry);
        devices->bind(settings.get(), nullptr);
        devices->startDrivers();
        session = DictationSession::create({}, test::unavailableSessionPeers());
        rig = std::make_unique<PipelineCollaboratorSet>(
            PipelineCollaboratorSet::Given{.session = session,
                                           .settings = settings.get(),
                                           .defaults = defaults.get(),
                                           .microphonePermission = microphone});
        controller = std::make_unique<DictationPipeline>(audio.fakes.seams(), rig->collaborators());
        shortcuts = std::make_unique<MainShortcutFields>(*settings, &keys);
        OnboardingStepServices::Links links;
        links.settings = settings.get();
        links.controller = controller.get();
        links.session = session;
        links.devices = devices.get();
        links.inputs = &inputs;
        links.microphone = microphone;
        links.keys = &keys;
        links.shortcuts = shortcuts.get();
        links.background = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.onboarding-test"));
        links.appDisplayName = QStringLiteral("ZelvanVoice");
        services = std::make_unique<OnboardingStepServices>(std::move(links), permissions, fn, probes);
    }

    // The device lists the next reads answer, in order; the last one repeats.
    void setLists(std::vector<std::vector<AudioInputDevice>> next) { inputs.setLists(std::move(next)); }
    int reads() { return inputs.reads(); }
    void settle() { scheduler().settle(); }

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    std::shared_ptr<ScriptedDeviceDriver> first = std::make_shared<ScriptedDeviceDriver>();
    std::shared_ptr<ScriptedDeviceDriver> second = std::make_shared<ScriptedDeviceDriver>();
    test::TelemetrySinkFake telemetrySink;
    std::shared_ptr<DeviceTelemetry> telemetry;
    std::unique_ptr<DictationDeviceController> devices;
    std::shared_ptr<DictationSession> session;
    CountingAudioSeam audio;
    std::shared_ptr<FixedMicrophonePermission> microphone = std::make_shared<FixedMicrophonePermission>();
    // Declared before the controller: it outlives it.
    std::unique_ptr<PipelineCollaboratorSet> rig;
    std::unique_ptr<DictationPipeline> controller;
    WindowKeyTap keys;
    std::unique_ptr<MainShortcutFields> shortcuts;
    RecordingLevelProbes probes;
    std::shared_ptr<std::vector<std::optional<QString>>> probeStarts = probes.starts;
    SettableFnDictation fn;
    ListedInputDevices inputs;
    RecordingPermissionAccess permissions;
    std::unique_ptr<OnboardingStepServices> services;
};

} // namespace zv::test
