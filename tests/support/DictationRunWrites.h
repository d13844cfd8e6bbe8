#pragma once
// Writers of the dictation runs for fixtures that arrange a run's state (or a switch) where no
// owning stage exists to write it (a part built alone), or where a test sets a state directly
// instead of driving the stage there. A writer writes the current run.

#include "controller/DictationRun.h"

namespace zv::test {

template <class Writes> Writes writesFor(DictationRuns& runs) {
    return Writes(runs);
}

inline DictationRuns::AdmissionWrites admissionWrites(DictationRuns& runs) {
    return writesFor<DictationRuns::AdmissionWrites>(runs);
}
inline DictationRuns::PipelineWrites pipelineWrites(DictationRuns& runs) {
    return writesFor<DictationRuns::PipelineWrites>(runs);
}
inline DictationRuns::LiveDriverWrites liveDriverWrites(DictationRuns& runs) {
    return writesFor<DictationRuns::LiveDriverWrites>(runs);
}
inline DictationRuns::ResultsWrites resultsWrites(DictationRuns& runs) {
    return writesFor<DictationRuns::ResultsWrites>(runs);
}
inline DictationRuns::AgentCaptureWrites agentCaptureWrites(DictationRuns& runs) {
    return writesFor<DictationRuns::AgentCaptureWrites>(runs);
}

} // namespace zv::test
