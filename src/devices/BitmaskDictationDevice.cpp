#include "devices/BitmaskDictationDevice.h"

#include "devices/HidActiveDevice.h"
#include "devices/Log.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Observe.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>

namespace zv {

struct BitmaskDictationDevice::HidSide : HidActiveDevice {};

// The manager's reports, on the HID side's queue: they hold only the HID side and a weak driver,
// and reach the driver on the main queue.
class BitmaskDictationDevice::HidReports final : public HidManagerClient {
public:
    HidReports(std::shared_ptr<HidSide> side, std::weak_ptr<BitmaskDictationDevice> driver,
               const QLoggingCategory& (*category)())
        : side_(std::move(side)), driver_(std::move(driver)), category_(category) {}

    void hidDeviceMatched(std::shared_ptr<HidDevice> device) override {
        const std::optional<QUuid> generation = side_->adopt(device);
        if (!generation) {
            qCInfo(category_)
                << "Weiteres Gerät dieser Klasse verbunden – ignoriert (erstes Gerät bleibt aktiv, §A.5).";
            return;
        }
        const std::int64_t productID = device->productID().value_or(0);
        const std::optional<QString> name = device->product();
        MainQueue::instance().post([weak = driver_, generation = *generation, productID, name] {
            if (auto self = weak.lock())
                self->connected(generation, productID, name);
        });
    }
    void hidDeviceRemoved(std::shared_ptr<HidDevice> device) override {
        if (const std::optional<QUuid> generation = side_->release(device))
            MainQueue::instance().post([weak = driver_, generation = *generation] {
                if (auto self = weak.lock())
                    self->disconnected(generation);
            });
    }
    void hidInputReport(std::shared_ptr<HidDevice> device, std::uint8_t reportId,
                        QByteArray report) override {
        const std::optional<QUuid> generation = side_->generationOf(device);
        if (!generation)
            return;
        MainQueue::instance().post([weak = driver_, generation = *generation,
                                    report = HidActiveDevice::payload(reportId, std::move(report))] {
            auto self = weak.lock();
            if (self && self->activeGeneration_ == generation)
                self->decode(report);
        });
    }

private:
    const std::shared_ptr<HidSide> side_;
    const std::weak_ptr<BitmaskDictationDevice> driver_;
    const QLoggingCategory& (*category_)();
};

namespace detail_BitmaskDictationDevice {

QString hex(std::int64_t v) {
    return QString::number(quint64(v), 16);
}

QString hexBytes(const QByteArray& bytes) {
    QStringList parts;
    for (char c : bytes)
        parts << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

} // namespace detail_BitmaskDictationDevice

BitmaskDictationDevice::Profile BitmaskDictationDevice::powerMicIII() {
    Profile p;
    p.name = QStringLiteral("PowerMicIII");
    p.vendorID = 0x0554;
    p.models = {{0x1001, QStringLiteral("PowerMic III")}};
    p.usagePage = 1;
    p.usage = 0;
    p.maskOffset = 1;
    p.maskBytes = 2;
    p.actions = {{0x0004, DictationDeviceAction::record},
                 {0x0008, DictationDeviceAction::nextField},
                 {0x0002, DictationDeviceAction::previousField}};
    p.hasLed = true;
    p.hasMicrophone = true;
    p.deviceClass = DictationDeviceClass::powermic3;
    p.category = &lcPowerMicIII;
    return p;
}

BitmaskDictationDevice::Profile BitmaskDictationDevice::footControl() {
    Profile p;
    p.name = QStringLiteral("FootControl");
    p.vendorID = 0x0911;
    p.models = {{0x1844, QCoreApplication::translate("DictationDevices", "Fußschalter ACC2310/2320")},
                {0x091A, QCoreApplication::translate("DictationDevices", "Fußschalter ACC2330")}};
    p.usagePage = 1;
    p.usage = 4;
    p.maskOffset = 0;
    p.maskBytes = 1;
    p.actions = {{0x0002, DictationDeviceAction::hold},
                 {0x0001, DictationDeviceAction::previousField},
                 {0x0004, DictationDeviceAction::nextField},
                 {0x0008, DictationDeviceAction::stop}};
    p.hasLed = false;
    p.hasMicrophone = false;
    p.deviceClass = DictationDeviceClass::foot;
    p.category = &lcFootControl;
    return p;
}

std::shared_ptr<BitmaskDictationDevice> BitmaskDictationDevice::create(Profile profile,
                                                                       std::shared_ptr<HidSystem> hid) {
    return std::shared_ptr<BitmaskDictationDevice>(
        new BitmaskDictationDevice(std::move(profile), std::move(hid)));
}

BitmaskDictationDevice::BitmaskDictationDevice(Profile profile, std::shared_ptr<HidSystem> hid)
    : profile_(std::move(profile)), hid_(std::move(hid)), side_(std::make_shared<HidSide>()) {
    side_->queue = DispatchQueue::create(queueLabel());
}

BitmaskDictationDevice::~BitmaskDictationDevice() {
    // The manager's callbacks hold only the HID side and a weak driver; closing stops them.
    if (manager_)
        manager_->close();
}

QString BitmaskDictationDevice::queueLabel() const {
    return QStringLiteral("at.qelto.zelvan.zodi.") + profile_.name + QStringLiteral("-hid");
}

const QLoggingCategory& BitmaskDictationDevice::log() const {
    return profile_.category ? profile_.category() : lcFootControl();
}

bool BitmaskDictationDevice::controlOff() const {
    return settings_ && !settings_->speechMikeEnabled();
}

DictationPhaseFeed::Phase BitmaskDictationDevice::currentPhase() const {
    const auto session = dictation_.lock();
    return session ? session->phase() : DictationPhaseFeed::Phase::idle;
}

void BitmaskDictationDevice::bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session) {
    if (bound_)
        return;
    bound_ = true;
    settings_ = settings;
    dictation_ = session;
    intents_.followTriggerMode(settings);
    if (session)
        observe(session.get(), &DictationPhaseFeed::phase, &DictationPhaseFeed::phaseChanged, this,
                [this](DictationPhaseFeed::Phase phase) { phaseChanged(phase); });
    if (settings)
        observe(settings, &SettingsStore::speechMikeEnabled, &SettingsStore::speechMikeEnabledChanged, this,
                [this](bool enabled) {
                    if (enabled) {
                        phaseChanged(currentPhase());
                    } else {
                        setLed(0);
                        intents_.reset();
                    }
                });
}

void BitmaskDictationDevice::start() {
    if (manager_)
        return;
    std::vector<HidMatch> matching;
    for (const Model& m : profile_.models)
        matching.push_back({profile_.vendorID, m.productID, profile_.usagePage, profile_.usage});

    const auto side = side_;
    const std::weak_ptr<BitmaskDictationDevice> weak = weak_from_this();
    const QLoggingCategory& (*category)() = profile_.category ? profile_.category : &lcFootControl;
    auto reports = std::make_shared<HidReports>(side, weak, category);

    const auto made = side_->queue->sync([this, matching, reports, category] {
        auto manager = hid_->makeManager();
        manager->setDeviceMatching(matching);
        manager->setClient(reports);
        manager->setQueue(side_->queue);
        const HidStatus status = manager->open();
        if (status != 0)
            qCWarning(category).noquote() << QStringLiteral("IOHIDManagerOpen fehlgeschlagen: 0x") +
                                                 QString::number(quint32(status), 16);
        manager->activate();
        return std::make_pair(std::shared_ptr<HidManager>(std::move(manager)), status != 0);
    });
    if (!made)
        return;
    manager_ = made->first;
    hidOpenFailed_ = made->second;
}

void BitmaskDictationDevice::connected(QUuid generation, std::int64_t productID,
                                       std::optional<QString> productName) {
    using detail_BitmaskDictationDevice::hex;
    activeGeneration_ = generation;
    connectedProduct_ =
        DictationDeviceProduct{profile_.vendorID, productName, profile_.hasMicrophone, profile_.deviceClass};
    QString label = profile_.models.front().label;
    for (const Model& m : profile_.models)
        if (m.productID == productID) {
            label = m.label;
            break;
        }
    modelLabel_ = label;
    isConnected_ = true;
    lastMask_ = 0;
    lastLedState_.reset();
    qCDebug(log()).noquote() << QStringLiteral("Gerät verbunden: PID 0x%1, Produkt %2, UsagePage 0x%3/%4")
                                    .arg(hex(productID), productName.value_or(QStringLiteral("?")),
                                         hex(profile_.usagePage))
                                    .arg(profile_.usage);
    Q_EMIT stateChanged();
    phaseChanged(currentPhase());
}

void BitmaskDictationDevice::disconnected(QUuid generation) {
    if (activeGeneration_ != generation)
        return;
    qCDebug(log()) << "Gerät getrennt.";
    activeGeneration_.reset();
    isConnected_ = false;
    modelLabel_.reset();
    connectedProduct_.reset();
    lastMask_ = 0;
    lastLedState_.reset();
    Q_EMIT stateChanged();
    const bool wasRecording = intents_.recording;
    intents_.reset();
    if (wasRecording)
        Q_EMIT intents_.lostWhileRecording();
}

void BitmaskDictationDevice::decode(const QByteArray& report) {
    qCDebug(log()).noquote() << QStringLiteral("HID-Report: ") +
                                    detail_BitmaskDictationDevice::hexBytes(report);
    const std::int64_t need = profile_.maskOffset + (profile_.maskBytes == 2 ? 2 : 1);
    if (profile_.maskOffset < 0 || report.size() < need)
        return;
    const auto at = qsizetype(profile_.maskOffset);
    std::uint16_t mask = quint8(report[at]);
    if (profile_.maskBytes == 2)
        mask |= std::uint16_t(quint8(report[at + 1]) << 8);
    if (mask == lastMask_)
        return;
    const std::uint16_t pressed = mask & ~lastMask_;
    const std::uint16_t released = lastMask_ & ~mask;
    lastMask_ = mask;
    if (controlOff()) {
        for (const Bit& b : profile_.actions)
            if (pressed & b.bit)
                Q_EMIT intents_.disabledPressed(b.action);
        return;
    }
    for (const Bit& b : profile_.actions) {
        if (pressed & b.bit)
            intents_.press(b.action);
        if ((released & b.bit) &&
            (b.action == DictationDeviceAction::record || b.action == DictationDeviceAction::hold))
            intents_.release(b.action);
    }
}

void BitmaskDictationDevice::phaseChanged(DictationPhaseFeed::Phase phase) {
    if (phase == DictationPhaseFeed::Phase::idle || phase == DictationPhaseFeed::Phase::cancelling)
        intents_.clearPressState();
    if (!profile_.hasLed || !activeGeneration_)
        return;
    if (controlOff())
        return;
    setLed(phase == DictationPhaseFeed::Phase::recording ? 2 : 0);
}

void BitmaskDictationDevice::setLed(std::uint8_t value) {
    if (!profile_.hasLed)
        return;
    if (lastLedState_ && *lastLedState_ == value)
        return;
    if (!activeGeneration_)
        return;
    lastLedState_ = value;
    const QUuid stamp = *activeGeneration_;
    const auto side = side_;
    side_->queue->post([side, stamp, value] {
        if (side->generation == stamp && side->active)
            side->active->setOutputReport(0, QByteArray(1, char(value)));
    });
}

void BitmaskDictationDevice::lightsOff() {
    if (!profile_.hasLed || !activeGeneration_)
        return;
    lastLedState_ = 0;
    const QUuid stamp = *activeGeneration_;
    const auto side = side_;
    side_->queue->sync([side, stamp] {
        if (side->generation == stamp && side->active)
            side->active->setOutputReport(0, QByteArray(1, '\0'));
    });
}

} // namespace zv
