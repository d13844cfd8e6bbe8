// The dictation session of the run: built on the capture engine and the recording-file queue of the
// audio start, talking to the configured service's speech stream.

#include "app/Application.h"

#include "audio/SideRecording.h"
#include "foundation/ApplicationPaths.h"
#include "session/DictationSession.h"
#include "stream/StreamingClient.h"

namespace zv {

void Application::startDictationSession(const ApplicationPaths& paths) {
    DictationSession::Dependencies deps;
    deps.engine = captureEngine_;
    // A service without a permitted stream endpoint (plain http away from loopback) gets an empty
    // URL: every connect then fails as a transport error.
    deps.streamUrl = StreamingClient::streamUrl(service_.baseUrl).value_or(QUrl());
    deps.recordingQueue = audioFileQueue_;
    deps.audioFiles = platform_.audioFiles;
    dictationSession_ = DictationSession::create(std::move(deps));

    // Temporary capture files belong to the recording store, which sets newCaptureURL when it is
    // wired; until then dictations run without a recording. Raw side recordings need only the
    // support folder.
    DictationSession::RecordingStore store;
    store.makeRawDump = [queue = audioFileQueue_, files = platform_.audioFiles,
                         paths](const std::optional<QString>& name) {
        return SideRecording::create(queue, files, paths, name);
    };
    dictationSession_->audioStore = std::move(store);

    started(QStringLiteral("dictation session"), [this] {
        if (dictationSession_->phase() != DictationSession::Phase::idle)
            dictationSession_->cancel(TelemetryEvent::AbortSource::quit, true);
        dictationSession_.reset();
    });
}

} // namespace zv
