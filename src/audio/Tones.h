#pragma once
// The start and end tones of a dictation, in the sound set the user chose. The players are loaded
// for the chosen set before each use and replaced together when the choice changed; a missing or
// unreadable tone leaves its player absent, which callers take as silence. Main thread only.

#include "foundation/Cancellable.h"
#include "models/AgentSettings.h"
#include "platform/audio/TonePlayer.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace zv {

class UserDefaults;

class DictationTones : public QObject {
public:
    static constexpr Duration kPreviewGap = std::chrono::milliseconds(600);
    // Where the program's own tones live.
    static QString defaultResourceFolder() { return QStringLiteral(":/tones"); }

    DictationTones(UserDefaults& defaults, std::shared_ptr<TonePlayback> playback,
                   QString resourceFolder = defaultResourceFolder());
    ~DictationTones() override;

    // The set stored under settings.diktatKlang, read afresh on every call; sanft when the key is
    // missing or names no set.
    DiktatKlang chosenSound() const;
    // Makes both players match the chosen set; nothing is reloaded while the choice is unchanged,
    // including a set that failed to load.
    void loadChosenSound();
    // The resource `name` (without ".wav") as a prepared player at `volume`; absent when it is
    // missing or cannot be opened. Also serves other short sounds such as "command-refused".
    std::unique_ptr<TonePlayer> loadPlayer(const QString& name, float volume) const;
    // Plays the chosen set: the start tone now, the end tone 0.6 s later (a newer preview
    // replaces a pending end tone).
    void preview();

    std::optional<DiktatKlang> loadedSound() const { return loaded_; }
    TonePlayer* startPlayer() const { return start_.get(); }
    TonePlayer* endPlayer() const { return end_.get(); }

    static QString resourceName(DiktatKlang sound, bool start);

private:
    UserDefaults& defaults_;
    std::shared_ptr<TonePlayback> playback_;
    QString folder_;
    std::optional<DiktatKlang> loaded_;
    std::unique_ptr<TonePlayer> start_;
    std::unique_ptr<TonePlayer> end_;
    std::optional<Cancellable> previewEnd_;
};

} // namespace zv
