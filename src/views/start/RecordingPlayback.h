#pragma once
// The state of one inline player of a kept recording: play and pause, a seek to a fraction, the
// position and length the loudness-normalised engine reports. The engine is made on first use; for
// a kept recording of the history the locator is asked where the file lies before the first use
// and once more after the file failed to open. Reports and resolutions of a replaced or stopped
// engine are dropped by their epoch. Main thread only.

#include "audio/PlaybackEngines.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <variant>

namespace zv {

class RecordingLocator;

class RecordingPlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the start page makes the players of its rows")
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    // Elapsed over total: "0:07 / 1:15".
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // How much of the bar is filled, 0 … 1.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)

public:
    using Progress = NormalisedPlayback::Progress;
    using Engine = std::shared_ptr<NormalisedPlayback>;

    struct Play {
        bool operator==(const Play&) const = default;
    };
    struct Seek {
        double fraction = 0;
        bool operator==(const Seek&) const = default;
    };
    using Intent = std::variant<Play, Seek>;

    // The player of the file at `path`.
    RecordingPlayback(QString path, PlaybackEngines& engines, QObject* parent = nullptr);
    // The player of the kept recording `keptName`, first looked for at `path` (empty: unknown).
    RecordingPlayback(QString path, RecordingLocator& locator, QString keptName, PlaybackEngines& engines,
                      QObject* parent = nullptr);
    ~RecordingPlayback() override;

    bool isPlaying() const { return isPlaying_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    QString timeText() const;
    double fraction() const;
    const QString& path() const { return path_; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void seek(double fraction);
    void apply(Intent intent);

    // "%d:%02d" of whole seconds, halves away from zero, negatives as 0; minutes not capped.
    static QString clockText(double seconds);

Q_SIGNALS:
    void changed();

private:
    NormalisedPlayback* ensureEngine();
    void run(const Intent& intent);
    void report(std::uint64_t epoch, Progress progress);
    void openFailed();
    void cancelResolving() { ++resolveToken_; }

    QString path_;
    // None: the file stays where it was given.
    RecordingLocator* locator_ = nullptr;
    QString keptName_;
    PlaybackEngines& engines_;
    Engine engine_;
    std::uint64_t engineEpoch_ = 0;
    bool awaitingOpen_ = false;
    std::optional<Intent> lastIntent_;
    bool retriedAfterFailure_ = false;
    // The running resolution answers only while this is still its token.
    std::uint64_t resolveToken_ = 0;
    bool isPlaying_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
};

} // namespace zv
