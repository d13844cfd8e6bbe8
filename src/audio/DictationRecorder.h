#pragma once
// Writes the audio of one dictation to a compressed file (AAC in .m4a, 16 kHz mono, 32 kbit/s)
// while the dictation runs, so it can be transcribed again or kept with its history entry.
// Callers on any thread only enqueue: every file operation runs on the recording-file queue in
// call order, so a close always follows the writes submitted before it. Dropping the recorder
// releases the file on that queue too, which finalises it: the file stays readable.

#include "base/Clock.h"
#include "platform/audiofile/AudioFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zv {

class DispatchQueue;
class HeldRecordings;

class DictationRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr int kSampleRate = 16000;

    struct State {
        bool opened = false;
        bool failed = false; // never cleared
        std::int64_t enqueuedFrames = 0;
        std::optional<std::int64_t> failedAtFrames;

        bool operator==(const State&) const = default;
    };

    // A recording whose file could not be written whole goes to `held` as it closes (kept), to be
    // written once it can; without it such a recording is only what reached the file.
    DictationRecorder(std::shared_ptr<DispatchQueue> ioQueue, std::shared_ptr<AudioFiles> files,
                      std::shared_ptr<HeldRecordings> held = nullptr);
    ~DictationRecorder();
    DictationRecorder(const DictationRecorder&) = delete;
    DictationRecorder& operator=(const DictationRecorder&) = delete;

    static AudioFileSettings outputSettings();

    void open(const QString& path);
    // One block of signed 16-bit little-endian mono samples; an odd last byte is ignored.
    void write(const QByteArray& bytes);
    // Closes and keeps the file.
    void close();
    // The same close; `completion` runs on the main queue once it ran.
    void closeAndWait(std::function<void()> completion);
    // Keeps the file when at least `minimumSeconds` of audio were written (or, after a failure, are
    // held to be written), else removes it and its side file. `completion` gets the kept file's
    // path (or none) on the main queue.
    void closeKeeping(double minimumSeconds, std::function<void(std::optional<QString>)> completion);
    // Closes, waiting at most `timeout`; the file stays where it is, complete or not.
    void closeForQuit(Duration timeout);
    // Closes and removes the file and its side file.
    void discard();

    State state() const;
    std::optional<QString> tempURL() const;
    std::shared_ptr<DispatchQueue> ioQueue() const { return ioQueue_; }

Q_SIGNALS:
    // At most once, on the file queue, at the first failure of any kind; not after the recorder
    // went away.
    void failed();

private:
    struct Core;
    std::optional<QString> takeTempURL();

    std::shared_ptr<DispatchQueue> ioQueue_;
    std::shared_ptr<Core> core_;
    mutable std::mutex urlLock_;
    std::optional<QString> tempURL_;
};

} // namespace zv
