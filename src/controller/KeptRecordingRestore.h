#pragma once
// The restore of a kept recording: the rescue route through the controller's own rescue (while the
// controller runs) and the language model's clean-up through the API client.

#include "controller/ControllerSeams.h"
#include <QPointer>

namespace zv {

class APIClient;
class DictationPipeline;

// The restore of a kept recording: the rescue route through the controller's own rescue service
// (while the controller's rescue runs) and the language model's clean-up through the API client.
class KeptRecordingRestore final : public RestoreServiceSeam {
public:
    explicit KeptRecordingRestore(APIClient* client) : client_(client) {}
    // The controller that transcribes; none: the transcription fails as a transport error.
    void setRescuer(DictationPipeline* controller);

    void transcribe(KeptTranscription job, Transcribed done) override;
    void cleanUp(CleanupRequest request, Cleaned done) override;
    // The random pause before an automatic attempt.
    std::optional<Duration> autoRecoveryStartDelay() const override { return std::nullopt; }

private:
    APIClient* client_ = nullptr;
    bool wired_ = false;
    QPointer<DictationPipeline> rescuer_;
};

} // namespace zv
