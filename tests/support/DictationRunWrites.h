#pragma once
// Writers of the dictation run for fixtures that arrange a run's state where no owning stage
// exists to write it (a part built alone), or where a test sets a state directly instead of
// driving the stage there.

#include "controller/DictationRun.h"

namespace zv::test {

template <class Writes> Writes writesFor(DictationRun& run) {
    return Writes(run);
}

inline DictationRun::AdmissionWrites admissionWrites(DictationRun& run) {
    return writesFor<DictationRun::AdmissionWrites>(run);
}
inline DictationRun::PipelineWrites pipelineWrites(DictationRun& run) {
    return writesFor<DictationRun::PipelineWrites>(run);
}
inline DictationRun::LiveDriverWrites liveDriverWrites(DictationRun& run) {
    return writesFor<DictationRun::LiveDriverWrites>(run);
}
inline DictationRun::ResultsWrites resultsWrites(DictationRun& run) {
    return writesFor<DictationRun::ResultsWrites>(run);
}
inline DictationRun::AgentCaptureWrites agentCaptureWrites(DictationRun& run) {
    return writesFor<DictationRun::AgentCaptureWrites>(run);
}

} // namespace zv::test
