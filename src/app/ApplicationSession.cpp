// The dictation session of the run: built on the capture engine and the recording-file queue of the
// audio start, talking to the configured service's speech stream.

#include "app/Application.h"
#include "shell/PrivacyPanes.h"

#include "agent/AgentVorleser.h"

#include "controller/DictationPipeline.h"
#include "controller/PublishedDictation.h"
#include "devices/DictationPhaseFeed.h"
#include "foundation/ApplicationPaths.h"
#include "history/HistoryRecordingFiles.h"
#include "session/DictationSession.h"
#include "session/SessionWithoutOwner.h"
#include "stream/StreamingClient.h"

namespace zv::detail_ApplicationSession {

inline DictationPhaseFeed::Phase feedPhase(DictationSession::Phase phase) {
    using In = DictationSession::Phase;
    using Out = DictationPhaseFeed::Phase;
    switch (phase) {
    case In::idle:
        return Out::idle;
    case In::connecting:
        return Out::connecting;
    case In::recording:
        return Out::recording;
    case In::finalizing:
        return Out::finalizing;
    case In::refining:
        return Out::refining;
    case In::assisting:
        return Out::assisting;
    case In::cancelling:
        return Out::cancelling;
    case In::rescuing:
        return Out::rescuing;
    }
    return Out::idle;
}

} // namespace zv::detail_ApplicationSession

namespace zv {

void Application::startDictationSession(const ApplicationPaths& paths) {
    DictationSession::Dependencies deps;
    deps.engine = captureEngine_;
    // A service without a permitted stream endpoint (plain http away from loopback) gets an empty
    // URL: every connect then fails as a transport error.
    deps.streamUrl = StreamingClient::streamUrl(service_.baseUrl).value_or(QUrl());
    deps.recordingQueue = audioFileQueue_;
    deps.audioFiles = platform_.audioFiles;
    deps.heldRecordings = heldRecordings_;
    // The microphone's permission notice opens the desktop's privacy settings; a replaced program
    // file or a denied microphone blocks every capture.
    deps.microphone = std::make_shared<PrivacySettingsMicrophone>(*platform_.privacy);
    // Temporary capture files belong to the history's recording store, which names them while it
    // exists; without it dictations run without a recording. Raw side recordings need only the
    // support folder.
    recordingFiles_ = std::make_unique<HistoryRecordingFiles>(audioFileQueue_, platform_.audioFiles, paths);
    // The controller installs its own peers when it takes the session over.
    dictationSession_ = SessionWithoutOwner::create(std::move(deps), *recordingFiles_);
    // A dictation takes the audio from the reader-aloud; a completion called from this stop can
    // tell it was displaced.
    QObject::connect(dictationSession_.get(), &DictationSession::readAloudDisplaced, dictationSession_.get(),
                     [this] {
                         if (!vorleser_)
                             return;
                         vorleser_->verdraengtDurchAufnahme = true;
                         vorleser_->stoppen();
                         vorleser_->verdraengtDurchAufnahme = false;
                     });

    started(QStringLiteral("dictation session"), [this] {
        if (dictationSession_->phase() != DictationSession::Phase::idle)
            dictationSession_->cancel(TelemetryEvent::AbortSource::quit, true);
        dictationSession_.reset();
        recordingFiles_.reset();
    });
}

// Connected devices show what the dictation does, its text's processing included.
void Application::startDevicePhaseFeed() {
    QObject::connect(&controller_->published(), &PublishedDictation::phaseChanged, controller_.get(),
                     [feed = dictationPhase_](DictationSession::Phase phase) {
                         if (feed)
                             feed->setPhase(detail_ApplicationSession::feedPhase(phase));
                     });
}

} // namespace zv
