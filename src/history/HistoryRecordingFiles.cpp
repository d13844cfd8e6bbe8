#include "history/HistoryRecordingFiles.h"

#include "audio/SideRecording.h"
#include "history/AudioFileStore.h"

#include <utility>

namespace zv {

HistoryRecordingFiles::HistoryRecordingFiles(std::shared_ptr<DispatchQueue> ioQueue,
                                             std::shared_ptr<AudioFiles> files, ApplicationPaths paths)
    : ioQueue_(std::move(ioQueue)), files_(std::move(files)), paths_(std::move(paths)) {}

std::optional<QString> HistoryRecordingFiles::newCaptureFile(std::optional<std::int64_t> userId) {
    if (!store_)
        return std::nullopt;
    return store_->makeCaptureURL(userId);
}

std::shared_ptr<SideRecording> HistoryRecordingFiles::newRawRecording(const std::optional<QString>& name) {
    return SideRecording::create(ioQueue_, files_, paths_, name);
}

} // namespace zv
