#pragma once
// No other part of the application takes a step of a dictation's flow over: the controller starts
// a translation restart through its own admission and the history store takes the record
// directly.

#include "controller/ControllerSeams.h"

namespace zv {

class NoFlowTakeover final : public DictationFlowSeam {
public:
    // Says once, in the log, that the controller keeps every step.
    NoFlowTakeover();

    bool startTranslationDictation() override { return false; }
    bool storeHistoryRecord(const HistoryHandover&, Stored) override { return false; }
};

} // namespace zv
