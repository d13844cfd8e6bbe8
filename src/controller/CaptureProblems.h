#pragma once
// Telling the user why a dictation gave no usable text (no sound, too short, too quiet, nothing
// recognised), with the microphone's name and the notice's action, and the restart of the
// application that waits until no dictation or delivery is in flight. No state of its own beyond
// the waits it schedules. Tells of the refusal tone through its signal; reads the pipeline's status
// (whether work is still in flight); calls the notice, navigation and
// front-application seams; answers the restart the results ask for (IdleRelaunch).

#include "audio/CaptureFailure.h"
#include "base/Clock.h"
#include "controller/ControllerPart.h"

#include <functional>
#include <optional>

namespace zv {

// The restart of the application once nothing is in flight, as a session's result asks for it.
class IdleRelaunch {
public:
    // Whether the restart will happen.
    using Answer = std::function<void(bool)>;

    virtual ~IdleRelaunch() = default;
    virtual void relaunchWhenIdle(Answer done) = 0;
};

class CaptureProblems : public ControllerPart, public IdleRelaunch {
    Q_OBJECT
public:
    CaptureProblems(const ControllerContext& context, DictationRuns& runs);

    // The notice for `kind`, after the refusal tone.
    void report(CaptureNoticePolicy::Notice kind);
    // The name of the microphone the dictation recorded from (or the default one), as the
    // notices show it.
    std::optional<QString> microphoneName() const;
    // Restarts the application once nothing is in flight; false after 20 s, when a dictation runs,
    // or when the restart failed.
    void relaunchWhenIdle(Answer done) override;

Q_SIGNALS:
    // A notice about a dictation without usable text follows: the refusal tone before it.
    void refused();

private:
    void relaunchPoll(Duration deadline, Answer done);
};

} // namespace zv
