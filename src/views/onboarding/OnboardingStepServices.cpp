#include "views/onboarding/OnboardingStepServices.h"

#include "shell/PrivacyPanes.h"

#include "audio/AudioInputDevices.h"
#include "audio/LevelProbe.h"
#include "controller/DictationPipeline.h"
#include "foundation/Executor.h"
#include "foundation/MainQueue.h"
#include "views/Log.h"

namespace zv {

std::optional<FnDictationPreferences> NoSystemFnDictation::read() const {
    if (!told_) {
        told_ = true;
        qCInfo(lcOnboarding) << "Dieser Desktop hat keine eigenen Diktiereinstellungen der Menütaste";
    }
    return std::nullopt;
}

void NoSystemFnDictation::freeFnKey() {}

OnboardingStepServices::OnboardingStepServices(Links links, PermissionAccess& permissions,
                                               FnDictationSettings& fnDictation, LevelProbeMaker& probes,
                                               QObject* parent)
    : QObject(parent), links_(std::move(links)), permissions_(permissions), fnDictation_(fnDictation),
      probes_(probes) {}

OnboardingStepServices::~OnboardingStepServices() = default;

void OnboardingStepServices::requestAccessibilityAccess() const {
    permissions_.requestAccessibility();
}

void OnboardingStepServices::loadInputDevices(std::function<void(std::vector<AudioInputDevice>)> done) const {
    const InputDeviceCatalogue* inputs = links_.inputs;
    auto deliver = [done = std::move(done)](std::vector<AudioInputDevice> devices) mutable {
        MainQueue::instance().post(
            [done = std::move(done), devices = std::move(devices)]() mutable { done(std::move(devices)); });
    };
    if (!links_.background) {
        deliver({});
        return;
    }
    links_.background->post([inputs, deliver = std::move(deliver)]() mutable {
        deliver(inputs ? inputs->inputDevices() : std::vector<AudioInputDevice>{});
    });
}

MicrophoneAuthorization OnboardingStepServices::microphoneStatus() const {
    return links_.microphone ? links_.microphone->status() : MicrophoneAuthorization::notDetermined;
}

void OnboardingStepServices::warmUpAudioOnce() const {
    DictationPipeline* controller = links_.controller;
    if (!controller || controller->audioWarmed())
        return;
    controller->warmUpAudioOnce();
    loadInputDevices([](std::vector<AudioInputDevice>) {});
}

} // namespace zv
