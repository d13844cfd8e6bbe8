#pragma once
// Tells whether another program holds a microphone and, when it can, which one. Polls the sound
// server once a second while started and reports changes through one callback; free → held needs
// two held polls in a row, held → free three free polls, and a change of name is reported at once.
//
// Two ways of looking, chosen at construction:
// - by process: the recording streams tell which programs record (this process and excluded
//   programs ignored), named after the program;
// - by device: a microphone the server reports as running counts as held, without a name. This
//   way cannot tell this program's own recording from another's, so polling pauses while we
//   record and for 3 s after.
// Main thread only.

#include "audio/OwnMicrophoneUse.h"
#include "platform/audio/SoundServer.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class MicrophoneOccupancy : public QObject {
    Q_OBJECT
public:
    enum class Path { Process, Device };
    struct Occupant {
        std::optional<QString> appName;
        bool operator==(const Occupant&) const = default;
    };

    static constexpr Duration kInterval = std::chrono::seconds(1);
    static constexpr Duration kLeeway = std::chrono::milliseconds(200);
    static constexpr Duration kOwnRecordingGrace = std::chrono::seconds(3);

    // `excluded` names programs (by executable) whose recording never counts.
    MicrophoneOccupancy(std::shared_ptr<SoundServer> server, Path path = Path::Process,
                        QSet<QString> excluded = {});
    ~MicrophoneOccupancy() override;

    // Starts polling; when already started, only replaces whom it asks about our own recording.
    // `own` stays asked until stop().
    void start(const OwnMicrophoneUse& own);
    // Stops polling and reports free (to whoever is still connected).
    void stop();

    const std::optional<Occupant>& occupant() const { return occupant_; }
    bool isStarted() const { return started_; }

    // Trims white space and the direction marks U+200E/U+200F at both ends; empty is no name.
    static std::optional<QString> cleanedName(const QString& name);

Q_SIGNALS:
    // Every change of the observation (nullopt = free).
    void changed(const std::optional<zv::MicrophoneOccupancy::Occupant>& occupant);

private:
    using Sighting = std::optional<std::vector<QString>>; // held (names) or free
    void tick();
    bool pollWanted();
    void apply(int generation, Sighting sighting);
    void publish(std::optional<Occupant> next);

    std::shared_ptr<SoundServer> server_;
    Path path_;
    QSet<QString> excluded_;
    std::optional<Occupant> occupant_;
    const OwnMicrophoneUse* ownRecording_ = nullptr;
    Cancellable timer_;
    bool started_ = false;
    int generation_ = 0;
    bool queryRunning_ = false;
    int heldRun_ = 0;
    int freeRun_ = 0;
    bool ownRecordingLastSeen_ = false;
    std::optional<Duration> ownRecordingEndedAt_;
};

} // namespace zv
