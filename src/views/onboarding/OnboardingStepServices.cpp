#include "views/onboarding/OnboardingStepServices.h"

#include "shell/PrivacyPanes.h"

#include "audio/LevelProbe.h"
#include "controller/DictationPipeline.h"
#include "foundation/Executor.h"
#include "foundation/MainQueue.h"

namespace zv {

OnboardingStepServices::OnboardingStepServices(Links links, PermissionAccess& permissions, QObject* parent)
    : QObject(parent), links_(std::move(links)), permissions_(permissions) {}

OnboardingStepServices::~OnboardingStepServices() = default;

void OnboardingStepServices::requestAccessibilityAccess() const {
    permissions_.requestAccessibility();
}

void OnboardingStepServices::loadInputDevices(std::function<void(std::vector<AudioInputDevice>)> done) const {
    auto list = links_.inputDevices;
    auto deliver = [done = std::move(done)](std::vector<AudioInputDevice> devices) mutable {
        MainQueue::instance().post(
            [done = std::move(done), devices = std::move(devices)]() mutable { done(std::move(devices)); });
    };
    if (!links_.background) {
        deliver({});
        return;
    }
    links_.background->post([list = std::move(list), deliver = std::move(deliver)]() mutable {
        deliver(list ? list() : std::vector<AudioInputDevice>{});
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
