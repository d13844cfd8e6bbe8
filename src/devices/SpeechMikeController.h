#pragma once
// Driver of handheld dictation microphones on their vendor-defined HID interface: the SpeechMike
// family (every product of its vendor) and the PowerMic IV. The first matching device is
// adopted; after each adoption the driver identifies the model in a small request/answer protocol,
// keeps the device in its HID event mode, turns button and slide-switch reports into intents and
// shows the dictation phase on the device's lights.
//
// HID work runs on the driver's queue; every hop between it and the main thread carries the
// generation of the adopted device and is dropped when that is no longer current. Requests,
// identification, decoding and lights run on the main thread.

#include "base/Clock.h"
#include "devices/DictationDevice.h"
#include "devices/DictationDeviceIntents.h"
#include "foundation/Cancellable.h"
#include "platform/hid/HidManager.h"

#include <QPointer>
#include <QUuid>

#include <expected>
#include <map>

namespace zv {

class SpeechMikeController final : public DictationDeviceDriver,
                                   public std::enable_shared_from_this<SpeechMikeController> {
    Q_OBJECT
public:
    enum class SMError { noDevice, busy, timeout, shortReport };
    static QString errorName(SMError error);
    using Answer = std::expected<QByteArray, SMError>;

    static constexpr Duration kRequestTimeout = std::chrono::seconds(5);
    static constexpr Duration kRecheckDelay = std::chrono::seconds(5);
    static constexpr const char* kQueueLabel = "at.qelto.zelvan.zodi.speechmike-hid";

    static std::shared_ptr<SpeechMikeController> create(std::shared_ptr<HidSystem> hid);
    ~SpeechMikeController() override;

    DictationDeviceIntents& intents() override { return intents_; }
    bool isConnected() const override { return isConnected_; }
    std::optional<QString> modelLabel() const override { return modelLabel_; }
    bool eventModeProblem() const override { return eventModeProblem_; }
    std::optional<DictationDeviceProduct> connectedProduct() const override { return connectedProduct_; }
    bool hidOpenFailed() const override { return hidOpenFailed_; }
    void bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session) override;
    void start() override;
    void lightsOff() override;

    // Main thread: one output report to the adopted device, dropped when none is adopted.
    void sendReport(const QByteArray& bytes);
    // Main thread: one input report, its ID byte already removed.
    void handleReport(const QByteArray& report);
    // One request of `code`; `done` runs once on the main thread with the whole answer or an error.
    void request(std::uint8_t code, QUuid generation, const QByteArray& payload, Duration timeout,
                 std::function<void(Answer)> done);

    static QString modelLabelForCode(std::uint16_t code);
    static std::uint16_t sliderMaskForCode(std::uint16_t code);
    // The 9-byte light report of a dictation phase.
    static QByteArray lightReport(DictationPhaseFeed::Phase phase);

    // The token of the adopted device; requests are made for it.
    std::optional<QUuid> activeGeneration() const { return activeGeneration_; }
    std::uint16_t deviceCode() const { return deviceCode_; }
    std::uint16_t sliderMask() const { return sliderMask_; }
    bool identified() const { return identified_; }

    struct HidSide;
    class HidReports;

private:
    explicit SpeechMikeController(std::shared_ptr<HidSystem> hid);

    void attach(QUuid generation, std::int64_t vendor, std::int64_t productID, std::optional<QString> name);
    void detach(QUuid generation);

    // Identification and the event-mode check: each step asks one request and goes on from its
    // answer.
    struct Step {
        enum class Kind { first, extended, codeAt78, follow, second, eventMode };
        Kind kind;
        std::uint16_t code = 0; // the device code found so far
    };
    void identify(QUuid generation);
    void ask(std::uint8_t code, QUuid generation, qsizetype minimum, Step then);
    void answered(QUuid generation, Step step, const QByteArray& answer);
    void identifyFailed(QUuid generation, SMError error);
    void finishIdentification(QUuid generation, std::uint16_t code);
    void checkEventMode(QUuid generation);
    void eventModeAnswered(QUuid generation, std::uint8_t mode);
    void recheckEventMode(QUuid generation);
    void requestTimedOut(std::uint8_t code, QUuid id);
    void setEventModeProblem(bool problem);

    // Buttons, slide switch and lights.
    void handleButtons(std::uint16_t word);
    void handleSlider(std::uint16_t now, std::uint16_t before);
    void updateLights(DictationPhaseFeed::Phase phase);
    void setLights(std::uint8_t phaseValue, std::uint8_t recordingValue);
    void enabledChanged(bool enabled);
    DictationPhaseFeed::Phase currentPhase() const;
    bool controlOff() const;

    struct PendingRequest {
        QUuid id;
        std::function<void(Answer)> continuation;
        Cancellable timer;
    };

    std::shared_ptr<HidSystem> hid_;
    DictationDeviceIntents intents_;
    bool isConnected_ = false;
    std::optional<QString> modelLabel_;
    bool eventModeProblem_ = false;
    std::optional<DictationDeviceProduct> connectedProduct_;
    bool hidOpenFailed_ = false;
    std::shared_ptr<HidManager> manager_;
    std::shared_ptr<HidSide> side_;
    std::optional<QUuid> activeGeneration_;
    bool bound_ = false;
    QPointer<SettingsStore> settings_;
    std::weak_ptr<DictationPhaseFeed> dictation_;
    bool isPowerMic_ = false;
    std::uint16_t deviceCode_ = 0;
    std::uint16_t sliderMask_ = 0;
    std::uint16_t lastButtons_ = 0;
    std::uint16_t lastSlider_ = 0;
    bool seenFirstReport_ = false;
    bool identified_ = false;
    std::map<std::uint8_t, PendingRequest> pending_;
    std::optional<QByteArray> lastLedReport_;
};

} // namespace zv
