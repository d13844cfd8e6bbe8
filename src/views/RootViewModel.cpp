#include "views/RootViewModel.h"

#include "components/Appearance.h"
#include "components/Env.h"
#include "foundation/UserDefaults.h"
#include "shell/UpdaterController.h"
#include "stores/SessionStore.h"

namespace zv {

RootViewModel::Content RootViewModel::contentFor(bool gatePassed, bool signedIn, bool onboarded,
                                                 bool hasOnboardingFlow) {
    if (!gatePassed)
        return Empty;
    if (!signedIn)
        return SignIn;
    if (!onboarded && hasOnboardingFlow)
        return Onboarding;
    return Main;
}

int RootViewModel::schemeFor(Content content, int appearanceScheme) {
    return content == Main ? appearanceScheme : int(ZVEnv::Light);
}

RootViewModel::RootViewModel(Inputs inputs)
    : session_(inputs.session), updater_(inputs.updater), defaults_(inputs.defaults),
      appearance_(inputs.appearance), onboardingFlow_(std::move(inputs.onboardingFlow)),
      onboarding_(std::move(inputs.onboarding)) {
    if (session_)
        connect(session_, &SessionStore::sessionChanged, this, &RootViewModel::refresh);
    if (updater_)
        connect(updater_, &UpdaterController::launchGatePassedChanged, this, &RootViewModel::refresh);
    if (defaults_)
        connect(defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == kOnboardedKey)
                refresh();
        });
    if (appearance_)
        connect(appearance_, &Appearance::modeChanged, this, &RootViewModel::refresh);
    refresh();
}

RootViewModel::~RootViewModel() = default;

bool RootViewModel::gatePassed() const {
    return !updater_ || updater_->launchGatePassed();
}

int RootViewModel::requestedScheme() const {
    return scheme_;
}

void RootViewModel::refresh() {
    const bool signedIn = session_ && session_->isSignedIn();
    const bool onboarded = defaults_ && defaults_->boolValue(kOnboardedKey).value_or(false);
    const Content content = contentFor(gatePassed(), signedIn, onboarded, !onboardingFlow_.isEmpty());
    const int scheme = schemeFor(content, appearance_ ? appearance_->requestedScheme() : int(ZVEnv::System));
    const bool contentChanged = std::exchange(content_, content) != content;
    const bool schemeChanged = std::exchange(scheme_, scheme) != scheme;
    if (contentChanged)
        Q_EMIT this->contentChanged();
    if (schemeChanged)
        Q_EMIT requestedSchemeChanged();
}

} // namespace zv
