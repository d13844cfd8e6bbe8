#pragma once
// Silences other programs during a dictation by muting the default output device, and unmutes
// it afterwards. Every mute is recorded in the user defaults before it is applied and the record
// is cleared only after the unmute is confirmed, so a device left muted (a crash, a failed
// unmute, an unplugged device) is unmuted at the next launch, the next dictation start or when
// the device comes back. A wireless device that mutes itself again shortly after the unmute is
// corrected once within 12 s.
//
// Main thread only. The sound server answers asynchronously: questions take a completion, and
// the end of a mute, a restore or the launch restore is announced by a signal; state changes
// happen in the order the calls were made.

#include "audio/OutputRoute.h"
#include "platform/audio/SoundServer.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class UserDefaults;

class OtherAudioControl : public QObject, public OutputRoute {
    Q_OBJECT
public:
    static constexpr const char kDidMuteOutputKey[] = "otherAudio.didMuteOutput";
    static constexpr const char kPendingUnmuteUIDsKey[] = "otherAudio.pendingUnmuteUIDs";
    static constexpr const char kPendingVolumeRestoreKey[] = "otherAudio.pendingVolumeRestore";
    static constexpr std::array<Duration, 5> kReassertDelays{
        std::chrono::milliseconds(500), std::chrono::milliseconds(1500), std::chrono::seconds(3),
        std::chrono::seconds(6), std::chrono::seconds(12)};

    struct MutedDevice {
        std::uint32_t deviceID = 0;
        std::optional<QString> uid; // absent for a device without a name
        SoundTransport transport = SoundTransport::Unknown;
        bool operator==(const MutedDevice&) const = default;
    };
    struct OutputInfo {
        std::optional<QString> uid;
        SoundTransport transport = SoundTransport::Unknown;
        bool running = false; // some program plays to it now
        bool operator==(const OutputInfo&) const = default;
    };
    // The default output as the capture start order needs it: its UID, and whether it is wireless
    // (absent when its transport is unknown). Both absent without a readable default output.
    struct OutputIdentity {
        std::optional<QString> uid;
        std::optional<bool> isWireless;
        bool running = false; // some program plays to it now
        bool operator==(const OutputIdentity&) const = default;
    };

    OtherAudioControl(UserDefaults& defaults, std::shared_ptr<SoundServer> server);
    ~OtherAudioControl() override;

    // --- questions about the default output device ---
    // "none", "wireless" or "wired" (an unknown transport counts as wired).
    void outputRouteLabel(std::function<void(QString)> done);
    // The label of the last look at the default output ("none" before the first).
    QString lastRouteLabel() const override { return lastRouteLabel_; }
    void defaultOutputInfo(std::function<void(OutputInfo)> done);
    void defaultOutputIdentity(std::function<void(OutputIdentity)> done);
    // The device muteOutput would mute now, or nothing.
    void muteCandidate(std::function<void(std::optional<MutedDevice>)> done);

    // --- mute and restore ---
    // Ends with muteFinished().
    void muteOutput();
    // Undoes the active mute, if any; a restore asked for while a mute is still on its way
    // undoes that mute as soon as it lands. Ends with restoreFinished().
    void restoreOutput();
    // Once at start-up: unmutes what an earlier run left muted. Ends with launchRestoreFinished().
    void launchRestore();
    // Retries pending unmutes; `path` is "start", "launch" or "reappear".
    void healPending(const QString& path);

    const std::optional<MutedDevice>& mutedDevice() const { return mutedDevice_; }
    bool isMuteInFlight() const { return muteInFlight_; }
    bool isReappearListenerInstalled() const { return watchId_ != 0; }

    static QString routeLabel(const SoundSink* device);

Q_SIGNALS:
    // A mute has ended: true when a device was muted and recorded.
    void muteFinished(bool muted);
    void restoreFinished();
    void launchRestoreFinished();

private:
    void noteRoute(const SoundSinks& sinks);
    void finishMute(std::optional<MutedDevice> device);
    // The pending unmutes of `path`; the launch's round ends the launch restore.
    void heal(const QString& path, bool endsLaunchRestore);
    void scheduleReassert(const MutedDevice& device);
    void reassert(int generation, MutedDevice device, Duration restoredAt);
    void updateReappearListener();
    void installReappearListener();
    void removeReappearListener();
    void onDevicesChanged();
    // The volumes an earlier run left changed, then the launch's pending unmutes.
    void restorePendingVolume();

    QStringList pendingUIDs() const;
    void addPendingUID(const QString& uid);
    void removePendingUID(const QString& uid);
    void savePendingUIDs(const QStringList& list);
    void logMuteFailure(bool value) const;

    UserDefaults& defaults_;
    std::shared_ptr<SoundServer> server_;
    std::optional<MutedDevice> mutedDevice_;
    int muteGeneration_ = 0;
    bool muteInFlight_ = false;
    bool restoreAfterMute_ = false;
    std::uint64_t watchId_ = 0;
    QString lastRouteLabel_ = QStringLiteral("none");
};

} // namespace zv
