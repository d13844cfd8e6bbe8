#include "controller/KeptRecordingRestore.h"

#include "controller/DictationPipeline.h"
#include "networking/APIClient.h"

namespace zv {

void KeptRecordingRestore::setRescuer(DictationPipeline* controller) {
    wired_ = controller != nullptr;
    rescuer_ = controller;
}

void KeptRecordingRestore::transcribe(KeptTranscription job, Transcribed done) {
    if (!wired_) // no rescue route yet: as a transport error
        return done(std::unexpected(RescueFailure(RescueError::transport())));
    // Kept recordings go to the rescue route on the controller's own terms (an earlier job first).
    if (!rescuer_)
        return done(std::unexpected(RescueFailure(RescueCancelled{})));
    rescuer_->transcribeKept(std::move(job), std::move(done));
}

void KeptRecordingRestore::cleanUp(CleanupRequest request, Cleaned done) {
    if (!client_)
        return done({CleanupAnswer::Kind::failed, QStringLiteral("no client")});
    client_->cleanupTranscript(request, [done](APIResult<QString> result) {
        if (result)
            return done({CleanupAnswer::Kind::text, *result});
        if (result.error().isUnauthorized())
            return done({CleanupAnswer::Kind::unauthorized, {}});
        done({CleanupAnswer::Kind::failed, result.error().errorDescription()});
    });
}

} // namespace zv
