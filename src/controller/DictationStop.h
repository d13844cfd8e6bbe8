#pragma once
// The end of a dictation by the user: the release of the hold key, the discard key, and the stop
// that settles what the rest of the dictation needs to know about the field and the application in
// front at that moment (the collection's stop target and its context, the writing style's
// context) before it stops the session. No state of its own: it writes the current dictation's
// stop fields. Calls the live driver (the text-module stop, whether the coordinator typed); asks
// the start (StartSteps: a connecting start's abort, the translation restart, the own panels).

#include "base/Clock.h"
#include "controller/ControllerPart.h"
#include "controller/ControllerSteps.h"
#include "platform/workspace/Workspace.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zv {

class LiveDictationDriver;

class DictationStop : public ControllerPart {
public:
    DictationStop(const ControllerContext& context, CurrentDictation& current, const ControllerSteps& steps,
                  LiveDictationDriver& live);

    // The hold key went up (or the key tap ended a key dictation): a recording stops, a start still
    // connecting or still under its start tone is aborted, a pending translation restart ends.
    void handleHoldKeyRelease(bool fromHotkey);
    // The discard key of the dictation that `token` started: cancels it unless text was typed.
    void handleDiscardKey(std::int64_t token);
    // Stops the recording; `finalStep` ends the session once the stop context is read.
    void stop(const std::function<void()>& finalStep);
    // The clean-up's context key, and the one sent on the wire (a letter only where wanted).
    void applyCleanupContext(const std::optional<QString>& key);
    // A standard, fully enhanced dictation in an e-mail context.
    bool isEmailStyleDictation() const;
    // For an e-mail dictation: 0 the application of the stop is in front, 1 it is gone or another
    // one is, 2 nothing is in front.
    int emailStopAppState();
    // A dictation the hold key ended that is none of the assistant's, the agent's or a practice.
    bool isPlainHoldKeyDictation() const;

private:
    void readCollectionStopContext(const RunningApplication& app, Duration deadline);
    void settleStyleStopContext(const std::optional<RunningApplication>& app, bool collectionStop);

    const ControllerSteps& steps_;
    LiveDictationDriver& live_;
};

} // namespace zv
