#pragma once
// Every recording file of the app apart from the raw side recordings: the capture the recorder
// writes while the user dictates ("recordings/<bundle>-rec-[u<id>-]<UUID>.m4a"), the kept copy of a
// history entry ("audio/<dictation id>.m4a") and the JSON sidecar beside a recording that keeps
// its rescue context. All file work runs on one serial queue; callers on the main thread get the
// result through a completion on the main queue, or hand work off without waiting.
//
// Files and folders are owner-only. Copies go to a temporary file in the target folder first and
// are renamed into place, so a kept file is never seen half-written. Scans and exports pass over
// symbolic links and anything that is not a regular file.

#include "audio/DictationRecorderFiles.h"
#include "base/Clock.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "history/RecordingLocator.h"
#include "history/RescueContext.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

namespace test {
struct AudioFileStoreProbe;
}

class AudioFiles;
class HeldRecordings;

class AudioFileStore : public QObject, public RecordingLocator {
    Q_OBJECT
public:
    // The recorder's file queue: captures are written, copied and removed on the same queue.
    static constexpr const char* kQueueLabel = kAudioIoQueueLabel;
    static constexpr const char kUnreadableMark[] = "user.at.qelto.zelvan.zodi.unreadable-counted";
    static constexpr std::int64_t kOverCapBytes = 5'767'168;
    static constexpr std::int64_t kMarkMinimumBytes = 4000;
    static constexpr Duration kRecentWrite = std::chrono::seconds(5);

    struct Folders {
        // The application-support folder; none when it cannot be determined.
        std::optional<QString> applicationSupport;
        // Names the capture prefix ("<bundle>-rec-"); "ZelvanTone" when empty.
        QString bundleIdentifier;
        // Where earlier builds kept their captures (the system temporary folder).
        std::optional<QString> legacyTemporaryDirectory;
        // The private per-user runtime folder: captures go below it when there is no support folder.
        QString runtimeDirectory;
    };

    struct RecoveryCandidate {
        QString url;
        std::int64_t byteSize = 0;
        double estimatedSeconds = 0;
        bool overCap = false;
        WallTime createdAt;
        bool operator==(const RecoveryCandidate&) const = default;
    };

    struct UnreadableRecording {
        QString url;
        WallTime createdAt;
        bool operator==(const UnreadableRecording&) const = default;
    };

    struct RecoveryScan {
        std::vector<RecoveryCandidate> candidates; // newest first
        bool skippedRecent = false;
        std::vector<UnreadableRecording> unreadable;
    };

    struct FileError {
        int code = 0; // errno, or 513 for "no permission to write" without a kept-file folder
        QString description;
    };

    // `held`: recordings the recorder could not write, which this store writes before it reads a
    // capture and forgets with a capture it removes; none: nothing is held.
    AudioFileStore(Folders folders, std::shared_ptr<DispatchQueue> ioQueue,
                   std::shared_ptr<AudioFiles> audioFiles, std::shared_ptr<HeldRecordings> held = nullptr);
    ~AudioFileStore();
    AudioFileStore(const AudioFileStore&) = delete;
    AudioFileStore& operator=(const AudioFileStore&) = delete;

    // Removes the legacy captures, once at start, when only this instance of the app runs;
    // otherwise nobody's files are touched.
    void scheduleLegacyCleanup(bool soleInstance);

    const std::shared_ptr<DispatchQueue>& ioQueue() const { return ioQueue_; }
    const QString& tempPrefix() const { return tempPrefix_; }
    QStringList captureDirectories() const;

    // Naming: any thread.
    QString makeCaptureURL(std::optional<std::int64_t> userID) const;
    std::optional<QString> dictationID(const QString& recordingURL) const;
    std::optional<std::int64_t> parseCaptureName(const QString& fileName) const;
    static QString keptFileName(const QString& captureURL, const QString& dictationID);
    static QString sidecarURL(const QString& recordingURL);

    // Runs `work` on the file queue and hands its result to `done` on the main queue (dropped when
    // `context` is gone by then).
    template <class R>
    void run(std::function<R(AudioFileStore&)> work, QObject* context, std::function<void(R)> done);

    // On the file queue: the kept file when it opens as audio, else a capture of the same
    // dictation that does.
    void locate(const QString& keptName, QObject* context,
                std::function<void(std::optional<QString>)> answer) override;

    // Queued: nobody learns the outcome.
    void discardCapture(const QString& captureURL);
    void writeRescueContext(const QString& recordingURL, std::optional<RescueContext> seed,
                            std::function<void(RescueContext&)> update);
    void removeOrphanedRecordings(QSet<QString> namesToKeep);

    // Bodies of the asynchronous operations: on the file queue only (through run()).
    std::expected<std::optional<QString>, FileError> finalize(const QString& captureURL,
                                                              const QString& dictationID);
    void settleCapture(const QString& captureURL, const std::optional<QString>& keptName, bool recorded);
    bool appendAudioCopy(const QString& captureURL, const QString& dictationID);
    std::optional<QByteArray> readAudioData(const QString& recordingURL);
    std::optional<QString> playableURL(const QString& keptName);
    bool deleteRecording(const QString& recordingURL);
    std::optional<RescueContext> readRescueContext(const QString& recordingURL);
    std::optional<RecoveryCandidate> recoveryCandidate(const QString& recordingURL);
    RecoveryScan scanForRecovery(std::optional<std::int64_t> userID);
    void deleteKeptFiles(const QStringList& keptNames);
    bool wipeAllRecordings();
    QSet<QString> missingFiles(const QSet<QString>& urls);
    bool exportCopy(const QString& keptName, const QString& destination);
    bool exportRecording(const QString& recordingURL, const QString& destination);
    // True when the file is a regular file that opens as audio with at least one frame.
    bool opensAsAudio(const QString& path);
    // At quit, for what could not be written in the run: every recording still held in memory is
    // written to its file, or, where its folder has no room, to the spare folder (in the runtime
    // folder, on another disk), whose recordings the next start's scan finds like the others. The
    // new path of each recording moved there, by its old one.
    std::map<QString, QString> keepHeldAtQuit();
    // Writes `text` into the recording's sidecar as the text that reached the field, so the
    // recovery list shows it; a recording whose folder has no room for it goes to the spare
    // folder with it. The recording's path afterwards, or none when neither could be written.
    std::optional<QString> keepTextForRecovery(const QString& recordingURL, const QString& text);

Q_SIGNALS:
    // A telemetry counter to count once ("audio_recovery_unreadable"), from the file queue.
    void telemetryCounted(const QString& counter);

private:
    // Tests read the store's folders.
    friend struct test::AudioFileStoreProbe;
    // Writes the recordings held in memory; false when the capture's own audio is still only there.
    bool writeHeld(const QString& captureURL);

    QStringList captureFiles(const QSet<QString>& dictationIDs);
    void removeSidecar(const QString& recordingURL);
    void removeLegacyCaptures();
    std::optional<QString> idFromStem(const QString& stem) const;
    bool copyInto(const QString& source, const QString& destination, QString* error);
    bool copyForExport(const QString& source, const QString& destination);
    bool removeCaptureFiles();
    bool removeRawCaptures();

    std::shared_ptr<DispatchQueue> ioQueue_;
    std::shared_ptr<AudioFiles> audioFiles_;
    std::shared_ptr<HeldRecordings> held_;
    std::optional<QString> audioDirectory_;
    QString temporaryDirectory_;
    // Beside the support folder's captures: the runtime folder's, where recordings go at quit
    // that the support folder had no room for. Empty without a support folder (captures are there
    // already) or without a runtime folder.
    QString spareDirectory_;
    std::optional<QString> legacyTemporaryDirectory_;
    std::optional<QSet<QString>> startupAudioFilenames_; // file queue only
    QString tempPrefix_;
};

template <class R>
void AudioFileStore::run(std::function<R(AudioFileStore&)> work, QObject* context,
                         std::function<void(R)> done) {
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    ioQueue_->post([this, work = std::move(work), guard, hadContext, done = std::move(done)]() mutable {
        auto result = std::make_shared<R>(work(*this));
        MainQueue::instance().post([guard, hadContext, done = std::move(done), result] {
            if (hadContext && !guard)
                return;
            if (done)
                done(std::move(*result));
        });
    });
}

} // namespace zv
