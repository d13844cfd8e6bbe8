#include "devices/DictationDeviceController.h"

#include "devices/BitmaskDictationDevice.h"
#include "devices/DictationDeviceIntents.h"
#include "devices/SpeechMikeController.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/MainQueue.h"

#include <QPointer>

namespace zv {

TelemetryEvent::DeviceClass telemetryClass(DictationDeviceClass c) {
    return TelemetryEvent::DeviceClass(std::uint8_t(c));
}

TelemetryEvent::DeviceAction telemetryAction(DictationDeviceAction action) {
    using A = TelemetryEvent::DeviceAction;
    switch (action) {
    case DictationDeviceAction::record:
    case DictationDeviceAction::hold:
        return A::start;
    case DictationDeviceAction::stop:
        return A::stop;
    case DictationDeviceAction::assistant:
        return A::assistant;
    case DictationDeviceAction::nextField:
    case DictationDeviceAction::previousField:
    case DictationDeviceAction::anchorToggle:
    case DictationDeviceAction::anchorFocus:
        break;
    }
    return A::field;
}

DictationDeviceController::DictationDeviceController(std::shared_ptr<HidSystem> hid,
                                                     std::shared_ptr<DeviceTelemetry> telemetry)
    : DictationDeviceController(
          std::vector<std::shared_ptr<DictationDeviceDriver>>{
              SpeechMikeController::create(hid),
              BitmaskDictationDevice::create(BitmaskDictationDevice::powerMicIII(), hid),
              BitmaskDictationDevice::create(BitmaskDictationDevice::footControl(), hid)},
          std::move(telemetry)) {}

DictationDeviceController::DictationDeviceController(
    std::vector<std::shared_ptr<DictationDeviceDriver>> drivers, std::shared_ptr<DeviceTelemetry> telemetry)
    : drivers_(std::move(drivers)), telemetry_(std::move(telemetry)) {}

DictationDeviceController::~DictationDeviceController() {
    for (const auto& d : drivers_) {
        d->disconnect(this);
        d->intents().disconnect(this);
    }
}

void DictationDeviceController::bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session) {
    if (bound_)
        return;
    bound_ = true;
    for (const auto& driver : drivers_) {
        driver->bind(settings, session);
        wire(driver);
        connect(driver.get(), &DictationDeviceDriver::stateChanged, this, [self = QPointer(this)] {
            // A change notice may arrive mid-change: merge on a later turn, with the new values in place.
            MainQueue::instance().post([self] {
                if (self)
                    self->refreshState();
            });
        });
    }
    refreshState();
}

void DictationDeviceController::wire(const std::shared_ptr<DictationDeviceDriver>& driver) {
    using A = TelemetryEvent::DeviceAction;
    const QPointer<DictationDeviceController> self(this);
    const DictationDeviceDriver* id = driver.get();
    const std::weak_ptr<DictationDeviceDriver> weakDriver = driver;
    DictationDeviceIntents& intents = driver->intents();

    QObject::connect(&intents, &DictationDeviceIntents::pressed, this, [self, id, weakDriver] {
        if (!self)
            return;
        ++self->recordPressCount_;
        Q_EMIT self->recordPressCountChanged();
        self->telemetry_->count(TelemetryCounter::devPressStart);
        const auto driver = weakDriver.lock();
        const std::int64_t generation = driver ? driver->intents().pressGeneration : 0;
        const auto product = driver ? driver->connectedProduct() : std::nullopt;
        Q_EMIT self->recordPressed(product, [self, id, weakDriver, generation](std::optional<Rejection> why) {
            if (auto d = weakDriver.lock(); d && d->intents().pressGeneration == generation)
                d->intents().clearPressState();
            if (self && why)
                self->reportRejection(id, A::start, *why);
        });
    });
    connect(&intents, &DictationDeviceIntents::released, this, &DictationDeviceController::released);
    connect(&intents, &DictationDeviceIntents::stopPressed, this, &DictationDeviceController::stopPressed);
    QObject::connect(&intents, &DictationDeviceIntents::assistantPressed, this, [self, id, weakDriver] {
        if (!self)
            return;
        self->telemetry_->count(TelemetryCounter::devPressAssistant);
        const auto driver = weakDriver.lock();
        Q_EMIT self->assistantPressed(driver ? driver->connectedProduct() : std::nullopt,
                                      [self, id](Rejection why) {
                                          if (self)
                                              self->reportRejection(id, A::assistant, why);
                                      });
    });
    auto field = [self, id](void (DictationDeviceController::*request)(RejectCompletion)) {
        return [self, id, request] {
            if (!self)
                return;
            self->telemetry_->count(TelemetryCounter::devPressField);
            Q_EMIT((*self).*request)
            ([self, id](Rejection why) {
                if (self)
                    self->reportRejection(id, A::field, why);
            });
        };
    };
    connect(&intents, &DictationDeviceIntents::nextFieldPressed, this,
            field(&DictationDeviceController::nextFieldPressed));
    connect(&intents, &DictationDeviceIntents::previousFieldPressed, this,
            field(&DictationDeviceController::previousFieldPressed));
    connect(&intents, &DictationDeviceIntents::anchorTogglePressed, this,
            field(&DictationDeviceController::anchorTogglePressed));
    connect(&intents, &DictationDeviceIntents::anchorFocusPressed, this,
            field(&DictationDeviceController::anchorFocusPressed));
    QObject::connect(&intents, &DictationDeviceIntents::disabledPressed, this,
                     [self, id](DictationDeviceAction action) {
                         if (self)
                             self->reportRejection(id, telemetryAction(action), Rejection::controlOff);
                     });
    QObject::connect(&intents, &DictationDeviceIntents::lostWhileRecording, this, [self, id] {
        if (!self)
            return;
        if (const auto it = self->connectedClass_.find(id); it != self->connectedClass_.end())
            self->telemetry_->send(TelemetryEvent::DeviceLostRecording{telemetryClass(it->second)});
    });
}

void DictationDeviceController::reportRejection(const DictationDeviceDriver* driver,
                                                TelemetryEvent::DeviceAction action, Rejection why) {
    const auto it = connectedClass_.find(driver);
    if (it == connectedClass_.end())
        return;
    telemetry_->recordRejectedPress(telemetryClass(it->second), action, why);
}

void DictationDeviceController::startDrivers() {
    for (const auto& d : drivers_)
        d->start();
    for (const auto& d : drivers_)
        if (d->hidOpenFailed())
            telemetry_->count(TelemetryCounter::devHidOpenFailed);
}

void DictationDeviceController::lightsOff() {
    for (const auto& d : drivers_)
        d->lightsOff();
}

void DictationDeviceController::releaseTakenOverByAssistant() {
    for (const auto& d : drivers_)
        if (d->intents().held && d->intents().recording)
            d->intents().releaseTakenOver = true;
}

std::vector<DictationDeviceProduct> DictationDeviceController::connectedProducts() const {
    std::vector<DictationDeviceProduct> out;
    for (const auto& d : drivers_)
        if (const auto p = d->connectedProduct(); d->isConnected() && p)
            out.push_back(*p);
    return out;
}

std::vector<DictationDeviceProduct> DictationDeviceController::connectedMicrophoneProducts() const {
    std::vector<DictationDeviceProduct> out;
    for (const auto& p : connectedProducts())
        if (p.hasMicrophone)
            out.push_back(p);
    return out;
}

void DictationDeviceController::refreshState() {
    for (const auto& d : drivers_) {
        const DictationDeviceDriver* id = d.get();
        const auto product = d->connectedProduct();
        if (d->isConnected() && product) {
            connectedClass_[id] = product->deviceClass;
            if (connectedNow_.insert(id).second)
                telemetry_->count(TelemetryCounter(std::uint8_t(TelemetryCounter::devConnectSpeechmike) +
                                                   std::uint8_t(product->deviceClass)));
            if (d->eventModeProblem() && modeProblemReported_.insert(id).second)
                telemetry_->send(TelemetryEvent::DeviceModeProblem{telemetryClass(product->deviceClass)});
        } else {
            connectedNow_.erase(id);
            modeProblemReported_.erase(id);
        }
    }
    bool connected = false;
    bool problem = false;
    QStringList labels;
    for (const auto& d : drivers_) {
        if (!d->isConnected())
            continue;
        connected = true;
        problem = problem || d->eventModeProblem();
        if (const auto label = d->modelLabel())
            labels << *label;
    }
    const std::optional<QString> label =
        labels.isEmpty() ? std::nullopt : std::optional(labels.join(QStringLiteral(", ")));
    if (connected != isConnected_) {
        isConnected_ = connected;
        Q_EMIT isConnectedChanged();
    }
    if (label != modelLabel_) {
        modelLabel_ = label;
        Q_EMIT modelLabelChanged();
    }
    if (problem != eventModeProblem_) {
        eventModeProblem_ = problem;
        Q_EMIT eventModeProblemChanged();
    }
    if (auto products = connectedProducts(); products != lastProducts_) {
        lastProducts_ = std::move(products);
        Q_EMIT connectedProductsChanged();
    }
}

} // namespace zv
