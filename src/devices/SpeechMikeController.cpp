#include "devices/SpeechMikeController.h"

#include "devices/HidActiveDevice.h"
#include "devices/Log.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Observe.h"
#include "stores/SettingsStore.h"

namespace zv {

struct SpeechMikeController::HidSide : HidActiveDevice {
    void write(const QByteArray& bytes, const QUuid& stamp) const {
        if (generation == stamp && active)
            active->setOutputReport(0, bytes);
    }
};

namespace detail_SpeechMikeController {

constexpr std::int64_t kVendor = 0x0911;
constexpr std::int64_t kPowerMicVendor = 0x0554;
constexpr std::int64_t kPowerMicProduct = 0x0064;
constexpr std::int64_t kUsagePage = 0xFFA0;

QString hex(std::int64_t v) {
    return QString::number(quint64(v), 16);
}

} // namespace detail_SpeechMikeController

// The manager's reports, on the HID side's queue: they hold only the HID side and a weak
// controller, and reach the controller on the main queue.
class SpeechMikeController::HidReports final : public HidManagerClient {
public:
    HidReports(std::shared_ptr<HidSide> side, std::weak_ptr<SpeechMikeController> controller)
        : side_(std::move(side)), controller_(std::move(controller)) {}

    void hidDeviceMatched(std::shared_ptr<HidDevice> device) override {
        const std::optional<QUuid> generation = side_->adopt(device);
        if (!generation) {
            qCInfo(lcSpeechMike)
                << "Weiteres Diktiermikrofon verbunden – ignoriert (erstes Gerät bleibt aktiv, §A.5).";
            return;
        }
        const std::int64_t vendor = device->vendorID().value_or(0);
        const std::int64_t product = device->productID().value_or(0);
        const std::optional<QString> name = device->product();
        MainQueue::instance().post([weak = controller_, generation = *generation, vendor, product, name] {
            if (auto self = weak.lock())
                self->attach(generation, vendor, product, name);
        });
    }
    void hidDeviceRemoved(std::shared_ptr<HidDevice> device) override {
        if (const std::optional<QUuid> generation = side_->release(device))
            MainQueue::instance().post([weak = controller_, generation = *generation] {
                if (auto self = weak.lock())
                    self->detach(generation);
            });
    }
    void hidInputReport(std::shared_ptr<HidDevice> device, std::uint8_t reportId,
                        QByteArray report) override {
        const std::optional<QUuid> generation = side_->generationOf(device);
        if (!generation)
            return;
        MainQueue::instance().post([weak = controller_, generation = *generation,
                                    report = HidActiveDevice::payload(reportId, std::move(report))] {
            auto self = weak.lock();
            if (self && self->activeGeneration_ == generation)
                self->handleReport(report);
        });
    }

private:
    const std::shared_ptr<HidSide> side_;
    const std::weak_ptr<SpeechMikeController> controller_;
};

std::shared_ptr<SpeechMikeController> SpeechMikeController::create(std::shared_ptr<HidSystem> hid) {
    return std::shared_ptr<SpeechMikeController>(new SpeechMikeController(std::move(hid)));
}

SpeechMikeController::SpeechMikeController(std::shared_ptr<HidSystem> hid)
    : hid_(std::move(hid)), side_(std::make_shared<HidSide>()) {
    side_->queue = DispatchQueue::create(QString::fromLatin1(kQueueLabel));
}

SpeechMikeController::~SpeechMikeController() {
    if (manager_)
        manager_->close();
    for (auto& [code, p] : pending_)
        p.timer.cancel();
}

void SpeechMikeController::bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session) {
    if (bound_)
        return;
    bound_ = true;
    settings_ = settings;
    dictation_ = session;
    intents_.followTriggerMode(settings);
    if (session)
        observe(session.get(), &DictationPhaseFeed::phase, &DictationPhaseFeed::phaseChanged, this,
                [this](DictationPhaseFeed::Phase phase) { updateLights(phase); });
    if (settings)
        observe(settings, &SettingsStore::speechMikeEnabled, &SettingsStore::speechMikeEnabledChanged, this,
                [this](bool enabled) { enabledChanged(enabled); });
}

void SpeechMikeController::start() {
    using namespace detail_SpeechMikeController;
    if (manager_)
        return;
    const auto side = side_;
    const std::weak_ptr<SpeechMikeController> weak = weak_from_this();
    auto reports = std::make_shared<HidReports>(side, weak);
    const std::vector<HidMatch> matching = {{kVendor, std::nullopt, kUsagePage, std::nullopt},
                                            {kPowerMicVendor, kPowerMicProduct, kUsagePage, std::nullopt}};
    const auto made = side_->queue->sync([this, matching, reports] {
        std::shared_ptr<HidManager> manager = hid_->makeManager();
        manager->setDeviceMatching(matching);
        manager->setClient(reports);
        manager->setQueue(side_->queue);
        const HidStatus status = manager->open();
        if (status != 0)
            qCWarning(lcSpeechMike).noquote() << QStringLiteral("IOHIDManagerOpen fehlgeschlagen: 0x") +
                                                     QString::number(quint32(status), 16);
        manager->activate();
        return std::make_pair(manager, status != 0);
    });
    if (!made)
        return;
    manager_ = made->first;
    hidOpenFailed_ = made->second;
}

void SpeechMikeController::attach(QUuid generation, std::int64_t vendor, std::int64_t productID,
                                  std::optional<QString> name) {
    using namespace detail_SpeechMikeController;
    activeGeneration_ = generation;
    isPowerMic_ = vendor == kPowerMicVendor && productID == kPowerMicProduct;
    connectedProduct_ = DictationDeviceProduct{
        vendor, name, true, isPowerMic_ ? DictationDeviceClass::powermic4 : DictationDeviceClass::speechmike};
    modelLabel_ = isPowerMic_ ? QStringLiteral("PowerMic IV") : QStringLiteral("SpeechMike");
    isConnected_ = true;
    eventModeProblem_ = false;
    sliderMask_ = 0;
    identified_ = isPowerMic_;
    seenFirstReport_ = false;
    lastButtons_ = 0;
    lastSlider_ = 0;
    qCDebug(lcSpeechMike).noquote()
        << QStringLiteral("Diktiermikrofon verbunden: VID 0x%1, PID 0x%2, Produkt %3, UsagePage 0xFFA0")
               .arg(hex(vendor), hex(productID), name.value_or(QStringLiteral("?")));
    Q_EMIT stateChanged();
    std::weak_ptr<SpeechMikeController> weak = weak_from_this();
    MainQueue::instance().post([weak, generation] {
        if (auto self = weak.lock())
            self->identify(generation);
    });
}

void SpeechMikeController::detach(QUuid generation) {
    if (activeGeneration_ != generation)
        return;
    qCDebug(lcSpeechMike) << "Diktiermikrofon getrennt.";
    activeGeneration_.reset();
    isConnected_ = false;
    modelLabel_.reset();
    connectedProduct_.reset();
    isPowerMic_ = false;
    deviceCode_ = 0;
    sliderMask_ = 0;
    identified_ = false;
    lastLedReport_.reset();
    Q_EMIT stateChanged();
    auto open = std::move(pending_);
    pending_.clear();
    for (auto& [code, p] : open) {
        p.timer.cancel();
        p.continuation(std::unexpected(SMError::noDevice));
    }
    const bool wasRecording = intents_.recording;
    intents_.reset();
    if (wasRecording)
        Q_EMIT intents_.lostWhileRecording();
}

void SpeechMikeController::handleReport(const QByteArray& report) {
    if (report.isEmpty())
        return;
    QStringList parts;
    for (char c : report)
        parts << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    qCDebug(lcSpeechMike).noquote() << QStringLiteral("HID-Report: ") + parts.join(QLatin1Char(' '));
    const std::uint8_t code = quint8(report[0]);
    if (code == 0x80) {
        if (report.size() >= 9)
            handleButtons(std::uint16_t(quint8(report[7]) | (quint8(report[8]) << 8)));
        return;
    }
    if (code == 0x94 || code == 0x9E)
        return;
    const auto it = pending_.find(code);
    if (it == pending_.end()) {
        qCDebug(lcSpeechMike).noquote()
            << QStringLiteral("Unbehandelter Report-Code 0x%1 – tolerant ignoriert (B.3).")
                   .arg(QString::number(code, 16));
        return;
    }
    PendingRequest p = std::move(it->second);
    pending_.erase(it);
    p.timer.cancel();
    p.continuation(report);
}

void SpeechMikeController::sendReport(const QByteArray& bytes) {
    if (!activeGeneration_)
        return;
    const QUuid stamp = *activeGeneration_;
    const auto side = side_;
    // The device's thread gets bytes of its own: a shared copy would be released there while this
    // thread may still look at the same data, through reference counts kept inside Qt's library.
    side_->queue->post(
        [side, stamp, own = QByteArray(bytes.constData(), bytes.size())] { side->write(own, stamp); });
}

void SpeechMikeController::lightsOff() {
    if (!activeGeneration_)
        return;
    const QByteArray off = lightReport(DictationPhaseFeed::Phase::idle);
    lastLedReport_ = off;
    const QUuid stamp = *activeGeneration_;
    const auto side = side_;
    side_->queue->sync([side, stamp, off] { side->write(off, stamp); });
}

} // namespace zv
