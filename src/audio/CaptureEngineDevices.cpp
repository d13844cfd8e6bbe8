// Device-facing steps of the capture engine: resolution, liveness, transport names, microphone
// identity, pinning, input repair, preselection and change listeners.

#include "audio/AudioInputDevices.h"
#include "audio/CaptureEngine.h"
#include "audio/Log.h"
#include "diagnostics/MicrophoneIdentity.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"

namespace zv {

QString captureTransportName(std::uint32_t t) {
    switch (t) {
    case AudioTransport::airPlay:
        return QStringLiteral("airplay");
    case AudioTransport::bluetoothLE:
        return QStringLiteral("bluetoothle");
    case AudioTransport::builtIn:
        return QStringLiteral("builtin");
    case AudioTransport::bluetooth:
        return QStringLiteral("bluetooth");
    case AudioTransport::continuityWired:
        return QStringLiteral("continuity-wired");
    case AudioTransport::continuityWireless:
        return QStringLiteral("continuity");
    case AudioTransport::displayPort:
        return QStringLiteral("displayport");
    case AudioTransport::aggregate:
        return QStringLiteral("aggregate");
    case AudioTransport::hdmi:
        return QStringLiteral("hdmi");
    case AudioTransport::thunderbolt:
        return QStringLiteral("thunderbolt");
    case AudioTransport::usb:
        return QStringLiteral("usb");
    case AudioTransport::virtualDevice:
        return QStringLiteral("virtual");
    default:
        return QStringLiteral("other(%1)").arg(t);
    }
}

bool captureRebuildCanHelp(const QString& transport, const std::vector<QString>& subTransports) {
    const auto helps = [](const QString& t) {
        return t == QLatin1String("bluetooth") || t == QLatin1String("bluetoothle") ||
               t == QLatin1String("?");
    };
    if (helps(transport))
        return true;
    if (transport == QLatin1String("aggregate"))
        return std::any_of(subTransports.begin(), subTransports.end(), helps);
    return false;
}

std::expected<std::uint32_t, CaptureError> CaptureEngine::resolveDevice(const std::optional<QString>& uid) {
    if (uid) {
        for (const AudioInputDevice& d : AudioInputDevices(audio_).inputDevices())
            if (d.uid == *uid)
                return d.id;
        return std::unexpected(CaptureError::of(audio_->presence(*uid) == AudioDevicePresence::absent
                                                    ? CaptureError::Kind::deviceDisconnected
                                                    : CaptureError::Kind::deviceUnavailable));
    }
    const auto id = audio_->defaultInputDevice();
    if (!id || *id == 0)
        return std::unexpected(CaptureError::of(CaptureError::Kind::noInput));
    if (const auto deviceUid = audio_->deviceUID(*id); deviceUid && isSilencerDeviceUID(*deviceUid))
        return std::unexpected(CaptureError::of(CaptureError::Kind::noInput));
    return *id;
}

bool CaptureEngine::isAliveOnInput(std::uint32_t id) const {
    const auto alive = audio_->isAliveOnInput(id);
    return alive && *alive;
}

bool CaptureEngine::hasInputChannels(std::uint32_t id) const {
    const auto streams = audio_->inputStreamChannels(id);
    return streams && std::any_of(streams->begin(), streams->end(), [](std::uint32_t c) { return c > 0; });
}

QString CaptureEngine::transportName(std::uint32_t id) const {
    const auto t = audio_->transportType(id);
    return t ? captureTransportName(*t) : QStringLiteral("?");
}

std::vector<QString> CaptureEngine::aggregateSubTransports(std::uint32_t id) const {
    const auto subs = audio_->activeSubDevices(id);
    if (!subs)
        return {QStringLiteral("?")};
    std::vector<QString> out;
    for (const std::uint32_t sub : *subs)
        out.push_back(transportName(sub));
    return out;
}

std::pair<std::optional<QString>, std::optional<QString>>
CaptureEngine::micIdentity(std::uint32_t id, const QString& transport) const {
    if (transport == QLatin1String("aggregate") || transport == QLatin1String("?"))
        return {};
    return {hardwareIdentityKey(audio_->manufacturer(id), kMicManufacturerKeyLength, false),
            hardwareIdentityKey(audio_->modelUID(id), kMicModelKeyLength, transport == QLatin1String("usb"))};
}

std::expected<bool, CaptureError> CaptureEngine::pinDevice(std::uint32_t id) {
    const auto current = engine_->currentDevice();
    if (current && *current == id)
        return false;
    const AudioStatus status = engine_->setCurrentDevice(id);
    if (status != 0) {
        qCWarning(lcAudio).noquote() << QStringLiteral("Geräte-Pinning fehlgeschlagen: %1").arg(status);
        CaptureError e = CaptureError::of(CaptureError::Kind::pinFailed);
        e.status = status;
        return std::unexpected(e);
    }
    pinSetUptimeNs_ = nowNs();
    return true;
}

std::expected<bool, CaptureError> CaptureEngine::ensureInputEnabled() {
    const auto input = engine_->inputEnabled();
    if (input && *input)
        return false;
    registerConfigObserver();
    DiagFields fields{{QStringLiteral("read_st"), QString::number(input ? 0 : input.error())},
                      {QStringLiteral("in_before"), QString::number(input ? int(*input) : 0)}};
    const auto output = engine_->outputEnabled();
    const bool outputOn = !output || *output;
    fields[QStringLiteral("out_before")] = output ? QString::number(int(*output)) : QStringLiteral("?");
    fields[QStringLiteral("out_st")] =
        outputOn ? QString::number(engine_->setOutputEnabled(false)) : QStringLiteral("skip");
    const AudioStatus inSt = engine_->setInputEnabled(true);
    const auto verify = engine_->inputEnabled();
    const AudioStatus verSt = verify ? 0 : verify.error();
    const bool verIn = verify && *verify;
    const bool ok = inSt == 0 && verSt == 0 && verIn;
    fields[QStringLiteral("in_st")] = QString::number(inSt);
    fields[QStringLiteral("ver_st")] = QString::number(verSt);
    fields[QStringLiteral("ver_in")] = QString::number(int(verIn));
    fields[QStringLiteral("ok")] = ok ? QStringLiteral("1") : QStringLiteral("0");
    diag(QStringLiteral("enable_io_repair"), fields);
    if (ok) {
        qCInfo(lcAudio) << "Eingang der AUHAL war aus, eingeschaltet.";
        return true;
    }
    const AudioStatus status = inSt != 0 ? inSt : verSt != 0 ? verSt : -1;
    qCWarning(lcAudio).noquote() << QStringLiteral("Eingang der AUHAL nicht einschaltbar: %1").arg(status);
    CaptureError e = CaptureError::of(CaptureError::Kind::inputIODisabled);
    e.status = status;
    return std::unexpected(e);
}

std::optional<AudioStreamFormat> CaptureEngine::inputStreamFormat() const {
    if (!engine_ || !engine_->hasInputUnit())
        return std::nullopt;
    const auto f = engine_->hardwareFormat();
    return f ? std::optional(*f) : std::nullopt;
}

void CaptureEngine::registerDeviceListeners() {
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    std::weak_ptr<DispatchQueue> queue = controlQueue_;
    deviceWatch_ = QObject::connect(
        audio_.get(), &AudioCapture::devicesChanged, audio_.get(),
        [weak, queue] {
            if (auto q = queue.lock())
                q->async([weak] {
                    if (auto self = weak.lock())
                        self->scheduleDeviceChange();
                });
        },
        Qt::DirectConnection);
    const AudioStatus status = audio_->watchDevices();
    if (status != 0) {
        QObject::disconnect(deviceWatch_);
        qCInfo(lcAudio).noquote()
            << QStringLiteral("Geräte-Listener (%1) nicht registriert: %2").arg(0).arg(status);
        return;
    }
    deviceListenerRegistered_ = true;
}

void CaptureEngine::removeDeviceListeners() {
    if (!deviceListenerRegistered_)
        return;
    audio_->unwatchDevices();
    QObject::disconnect(deviceWatch_);
    deviceListenerRegistered_ = false;
}

void CaptureEngine::registerConfigObserver() {
    if (configObserverRegistered_ || !engine_)
        return;
    const std::int64_t token = ++configChangeToken_;
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    std::weak_ptr<DispatchQueue> queue = controlQueue_;
    const AudioInputEngine* platformEngine = engine_.get();
    configWatch_ = QObject::connect(
        engine_.get(), &AudioInputEngine::configurationChanged, engine_.get(),
        [weak, queue, token, platformEngine] {
            if (auto q = queue.lock())
                q->async([weak, token, platformEngine] {
                    if (auto self = weak.lock())
                        self->noteConfigurationChange(token, platformEngine);
                });
        },
        Qt::DirectConnection);
    configObserverRegistered_ = true;
}

void CaptureEngine::removeConfigObserver() {
    ++configChangeToken_;
    if (configObserverRegistered_)
        QObject::disconnect(configWatch_);
    configObserverRegistered_ = false;
    configChangePending_ = false;
}

void CaptureEngine::scheduleDeviceChange() {
    const std::int64_t gen = ++deviceChangeGeneration_;
    const double delay = configChangePending_ ? kDeviceChangeDebounceEngineStopped : kDeviceChangeDebounce;
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    Scheduler::current().after(*controlQueue_, Duration(std::int64_t(delay * 1e9)), [weak, gen] {
        if (auto self = weak.lock())
            self->runDebouncedDeviceChange(gen);
    });
}

std::expected<std::uint32_t, CaptureError> CaptureEngine::resolveWithRetries() {
    for (int i = 1; i <= kDeviceSetupRetries; ++i) {
        startSteps_.resTries = i;
        const auto id = resolveDevice(startedDeviceUID_);
        if (id && isAliveOnInput(*id) && hasInputChannels(*id))
            return *id;
        if (i < kDeviceSetupRetries)
            sleepFor(kDeviceSetupRetryDelay);
    }
    const auto id = resolveDevice(startedDeviceUID_);
    if (!id)
        return id;
    if (!isAliveOnInput(*id) || !hasInputChannels(*id)) {
        lastResolvedDeviceID_ = *id;
        return std::unexpected(CaptureError::of(CaptureError::Kind::deviceUnavailable));
    }
    return *id;
}

void CaptureEngine::preselect(std::optional<QString> deviceUID) {
    const std::int64_t gen = stopGeneration_.get();
    const std::uint64_t t0 = nowNs();
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    controlQueue_->async([weak, gen, t0, uid = std::move(deviceUID)] {
        auto self = weak.lock();
        if (!self)
            return;
        const std::uint64_t t1 = nowNs();
        const QString previous = self->controlStage_.get();
        self->setStage(QStringLiteral("preselect"));
        std::optional<bool> pin;
        if (!self->running_ && self->stopGenerationIs(gen)) {
            const auto id = self->resolveDevice(uid);
            if (id && self->isAliveOnInput(*id) && self->hasInputChannels(*id)) {
                if (!self->engine_) {
                    self->engine_ = self->audio_->makeEngine();
                    self->enginePreselected_ = self->engine_ != nullptr;
                }
                if (self->engine_ && self->engine_->hasInputUnit()) {
                    if (const auto changed = self->pinDevice(*id))
                        pin = *changed;
                    self->pinSetUptimeNs_ = 0;
                }
            }
        }
        DiagFields fields{{QStringLiteral("q"), QString::number((t1 - t0) / 1'000'000)},
                          {QStringLiteral("ms"), QString::number((nowNs() - t1) / 1'000'000)}};
        if (pin)
            fields[QStringLiteral("pin")] = *pin ? QStringLiteral("1") : QStringLiteral("0");
        self->diag(QStringLiteral("preselect"), fields);
        self->setStage(previous);
    });
}

} // namespace zv
