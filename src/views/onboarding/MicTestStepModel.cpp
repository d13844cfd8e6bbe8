#include "views/onboarding/MicTestStepModel.h"

#include "audio/AudioInputDevices.h"
#include "audio/LevelProbe.h"
#include "components/LevelBars.h"
#include "devices/DictationDeviceController.h"
#include "devices/DictationMicMatcher.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"
#include "views/onboarding/OnboardingStepServices.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_MicTestStepModel {

constexpr Duration kSecondPass = std::chrono::seconds(2);

// The device of the first product whose microphone the matcher identifies, in driver order.
std::optional<AudioInputDevice> firstMatch(const std::vector<DictationDeviceProduct>& products,
                                           const std::vector<AudioInputDevice>& devices) {
    for (const DictationDeviceProduct& product : products) {
        const DictationMicMatcher::Match match =
            DictationMicMatcher::match(product.vendorID, product.productName, product.hasMicrophone, devices);
        if (const auto* matched = std::get_if<DictationMicMatcher::Matched>(&match))
            return matched->device;
    }
    return std::nullopt;
}

} // namespace detail_MicTestStepModel

namespace MicTestRules {

std::optional<AudioInputDevice> preselection(AudioInputMode mode, const std::optional<QString>& storedUID,
                                             const std::optional<QString>& autoPreselectedUID,
                                             const std::vector<DictationDeviceProduct>& products,
                                             const std::vector<AudioInputDevice>& devices) {
    const bool unchosen = !storedUID && mode != AudioInputMode::systemDefault;
    const bool ownPick = autoPreselectedUID && autoPreselectedUID == storedUID;
    if (const auto matched = detail_MicTestStepModel::firstMatch(products, devices)) {
        if (unchosen)
            return matched;
        if (ownPick && matched->uid != *autoPreselectedUID)
            return matched;
        return std::nullopt;
    }
    if (!unchosen)
        return std::nullopt;
    const auto builtIn =
        std::find_if(devices.begin(), devices.end(), [](const AudioInputDevice& d) { return d.isBuiltIn; });
    if (builtIn == devices.end())
        return std::nullopt;
    return *builtIn;
}

std::optional<QString> dictationMicName(AudioInputMode mode, const std::optional<QString>& storedUID,
                                        const std::vector<DictationDeviceProduct>& products,
                                        const std::vector<AudioInputDevice>& devices,
                                        const std::optional<QString>& modelLabel) {
    if (mode != AudioInputMode::specificDevice || !storedUID)
        return std::nullopt;
    for (const DictationDeviceProduct& product : products) {
        const DictationMicMatcher::Match match =
            DictationMicMatcher::match(product.vendorID, product.productName, product.hasMicrophone, devices);
        const auto* matched = std::get_if<DictationMicMatcher::Matched>(&match);
        if (matched && matched->device.uid == *storedUID)
            return modelLabel;
    }
    return std::nullopt;
}

std::optional<QString> shownSelection(AudioInputMode mode, const std::optional<QString>& storedUID,
                                      const std::vector<AudioInputDevice>& devices) {
    if (mode == AudioInputMode::systemDefault || !storedUID)
        return std::nullopt;
    const bool listed = std::any_of(devices.begin(), devices.end(),
                                    [&](const AudioInputDevice& d) { return d.uid == *storedUID; });
    return listed ? storedUID : std::nullopt;
}

} // namespace MicTestRules

namespace MicTestBarRules {

double spacing(double width, int count) {
    if (count <= 1)
        return 0;
    return std::max((width - kBarWidth * count) / (count - 1), 1.0);
}

double barHeight(int index, int count, double level, double height, double seconds) {
    // A row of one bar has no ends: its envelope stays 1 (the rule's centre would divide by 0).
    const double c = (count - 1) / 2.0;
    const double envelope = c > 0 ? 1 - 0.5 * std::abs(index - c) / c : 1.0;
    const double wobble = (std::sin(0.55 * index + 6 * seconds) + 1) / 2;
    const double l = std::clamp(level, 0.0, 1.0);
    double a = std::pow(l, 0.6) * envelope * (0.55 + 0.45 * wobble);
    a = std::min(a, 1.0) * 0.88 + 0.12;
    const double h = a < 1 ? height * a : height;
    return std::max(h, kMinHeight);
}

} // namespace MicTestBarRules

MicTestStepModel::MicTestStepModel(QObject* parent)
    : QObject(parent), level_(std::make_unique<LevelSource>()) {}

MicTestStepModel::~MicTestStepModel() {
    secondPass_.cancel();
    if (probe_)
        probe_->stop();
}

void MicTestStepModel::setServices(OnboardingStepServices* services) {
    if (services_ == services)
        return;
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    if (probe_)
        probe_->stop();
    services_ = services;
    probe_ = services ? services->probes().makeProbe() : nullptr;
    level_->setMeter(probe_ ? probe_->levelMeter().get() : nullptr);
    if (services) {
        status_ = services->microphoneStatus();
        links_.push_back(connect(services, &OnboardingStepServices::applicationActivated, this, [this] {
            if (shown_)
                appear();
        }));
        if (SettingsStore* settings = services->links().settings) {
            links_.push_back(connect(settings, &SettingsStore::audioInputModeChanged, this,
                                     &MicTestStepModel::selectionChanged));
            links_.push_back(connect(settings, &SettingsStore::inputDeviceUIDChanged, this,
                                     &MicTestStepModel::selectionChanged));
        }
        if (DictationDeviceController* devices = services->links().devices)
            links_.push_back(connect(devices, &DictationDeviceController::modelLabelChanged, this, [this] {
                Q_EMIT selectionChanged();
                if (shown_)
                    refresh(true);
            }));
    }
    Q_EMIT servicesChanged();
    Q_EMIT authorizedChanged();
    Q_EMIT selectionChanged();
}

QVariantList MicTestStepModel::rows() const {
    QVariantList rows{
        QVariantMap{{QStringLiteral("option"), QString()}, {QStringLiteral("label"), tr("Systemstandard")}},
        QVariantMap{{QStringLiteral("divider"), true}}};
    for (const AudioInputDevice& device : devices_)
        rows.append(QVariantMap{{QStringLiteral("option"), device.uid},
                                {QStringLiteral("label"), AudioInputDevices::label(device, devices_)}});
    return rows;
}

std::optional<QString> MicTestStepModel::selection() const {
    const SettingsStore* settings = services_ ? services_->links().settings : nullptr;
    if (!settings)
        return std::nullopt;
    return MicTestRules::shownSelection(settings->audioInputMode(), settings->inputDeviceUID(), devices_);
}

std::vector<DictationDeviceProduct> MicTestStepModel::products() const {
    const DictationDeviceController* devices = services_ ? services_->links().devices : nullptr;
    return devices ? devices->connectedMicrophoneProducts() : std::vector<DictationDeviceProduct>{};
}

std::optional<QString> MicTestStepModel::modelLabel() const {
    const DictationDeviceController* devices = services_ ? services_->links().devices : nullptr;
    return devices ? devices->modelLabel() : std::nullopt;
}

std::optional<QString> MicTestStepModel::dictationMicName() const {
    const SettingsStore* settings = services_ ? services_->links().settings : nullptr;
    if (!settings)
        return std::nullopt;
    return MicTestRules::dictationMicName(settings->audioInputMode(), settings->inputDeviceUID(), products(),
                                          devices_, modelLabel());
}

QString MicTestStepModel::missingAccessText() const {
    const QString name = services_ ? services_->links().appDisplayName : QString();
    return tr("Ohne Mikrofon hört %1 deine Stimme nicht. Erteile den Zugriff im Berechtigungen-Schritt.")
        .arg(name);
}

void MicTestStepModel::setStatus(MicrophoneAuthorization status) {
    const bool was = authorized();
    status_ = status;
    if (was == authorized())
        return;
    if (!authorized() && probe_)
        probe_->stop();
    Q_EMIT authorizedChanged();
}

void MicTestStepModel::appear() {
    shown_ = true;
    if (services_)
        setStatus(services_->microphoneStatus());
    refresh(false);
}

void MicTestStepModel::disappear() {
    shown_ = false;
    ++generation_;
    secondPass_.cancel();
    if (probe_)
        probe_->stop();
}

void MicTestStepModel::refresh(bool secondPass) {
    using namespace detail_MicTestStepModel;
    secondPass_.cancel();
    const int generation = ++generation_;
    reload(generation);
    if (!secondPass)
        return;
    QPointer<MicTestStepModel> self(this);
    secondPass_ = Scheduler::current().after(
        MainQueue::instance(), kSecondPass,
        [self, generation] {
            if (self)
                self->reload(generation);
        },
        TimeBase::Continuous);
}

void MicTestStepModel::reload(int generation) {
    if (generation != generation_ || !services_)
        return;
    QPointer<MicTestStepModel> self(this);
    services_->loadInputDevices([self, generation](std::vector<AudioInputDevice> devices) {
        if (self)
            self->apply(generation, std::move(devices));
    });
}

void MicTestStepModel::apply(int generation, std::vector<AudioInputDevice> devices) {
    // A newer refresh, or the page going away, superseded this list.
    if (generation != generation_ || !services_)
        return;
    devices_ = std::move(devices);
    Q_EMIT devicesChanged();
    preselect();
    Q_EMIT selectionChanged();
    if (!probe_)
        return;
    // The probe measures what the picker shows: a stored device that is not connected shows as
    // "Systemstandard", so the system default is measured too.
    if (authorized())
        probe_->start(selection());
    else
        probe_->stop();
}

void MicTestStepModel::preselect() {
    SettingsStore* settings = services_->links().settings;
    if (!settings)
        return;
    const auto chosen = MicTestRules::preselection(settings->audioInputMode(), settings->inputDeviceUID(),
                                                   autoPreselectedUID_, products(), devices_);
    if (!chosen)
        return;
    settings->setAudioInputMode(AudioInputMode::specificDevice);
    settings->setInputDeviceUID(chosen->uid);
    autoPreselectedUID_ = chosen->uid;
}

void MicTestStepModel::pick(const QString& uid) {
    SettingsStore* settings = services_ ? services_->links().settings : nullptr;
    if (!settings)
        return;
    autoPreselectedUID_.reset();
    const std::optional<QString> device = uid.isEmpty() ? std::nullopt : std::optional<QString>(uid);
    settings->setAudioInputMode(device ? AudioInputMode::specificDevice : AudioInputMode::systemDefault);
    settings->setInputDeviceUID(device);
    if (probe_)
        probe_->start(device);
    Q_EMIT selectionChanged();
}

} // namespace zv
