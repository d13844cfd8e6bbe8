#pragma once
// The application's dictation recordings: temporary capture files named by the history's
// recording-file store while it is open (none before and after it: a dictation then runs without
// a recording), and raw side recordings in the support folder's "audio-raw". Main thread.

#include "audio/DictationRecorderFiles.h"
#include "foundation/ApplicationPaths.h"
#include "platform/audiofile/AudioFile.h"

#include <memory>

namespace zv {

class AudioFileStore;
class DispatchQueue;

class HistoryRecordingFiles final : public DictationRecordingFiles {
public:
    HistoryRecordingFiles(std::shared_ptr<DispatchQueue> ioQueue, std::shared_ptr<AudioFiles> files,
                          ApplicationPaths paths);

    // The store that names capture files; none once it closed.
    void setCaptureStore(const AudioFileStore* store) { store_ = store; }

    std::optional<QString> newCaptureFile(std::optional<std::int64_t> userId) override;
    std::shared_ptr<SideRecording> newRawRecording(const std::optional<QString>& name) override;

private:
    std::shared_ptr<DispatchQueue> ioQueue_;
    std::shared_ptr<AudioFiles> files_;
    ApplicationPaths paths_;
    const AudioFileStore* store_ = nullptr;
};

} // namespace zv
