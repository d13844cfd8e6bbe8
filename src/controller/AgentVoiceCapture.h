#pragma once
// Agent mode hears the user's spoken answer through an ordinary dictation whose text goes to the
// agent loop instead of a field. A request waits until the start adopts it; every request ends
// with exactly one call of its listener's end, however it ends, and a callback of an old capture
// never fires for a newer one (the generation check). Owns the pending request, the running
// capture's listener, its generation, the output mute a prompt lifted, and the round's switches. Calls the
// tones (the other audio's return); the admission runs its checks and its start.

#include "agent/AgentLoopAnschluesse.h"
#include "controller/ControllerPart.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class DictationSounds;

class AgentVoiceCapture : public ControllerPart {
public:
    // What the agent loop hands in for one capture: who hears its text, its activity and its end.
    struct Request {
        std::shared_ptr<AgentAufnahmeHoerer> listener;
    };

    AgentVoiceCapture(const ControllerContext& context, DictationRuns& runs, DictationSounds& sounds);
    ~AgentVoiceCapture() override;

    // The session is idle and no capture runs or waits.
    bool canStart() const;
    // The request waits until the admission's checks and start adopt it. A new request starts
    // undisplaced.
    void request(Request request) {
        state_.pending = std::move(request);
        state_.wasDisplaced = false;
    }
    bool hasPending() const { return state_.pending.has_value(); }
    // The user (or the agent loop) ends the capture: a waiting request ends, a running one stops.
    void stop();
    // The capture is over: its listener hears the end once and is dropped.
    void end();
    // A dictation displaces a capture under way: the session is cancelled and the capture ends.
    void displace();
    // A request still waiting ends without a start.
    void dropPending();
    // A request still waiting is forgotten without its end: its asker has given up on it.
    void withdrawPending() { state_.pending.reset(); }
    // The start takes the waiting request as the running capture's; false without one.
    bool adoptPending();
    // The adopted request's dictation starts: it runs as agent mode's capture.
    void markRunning() { writes_.setAgentCapture(true); }
    // The recognition is hidden while the agent speaks a prompt, and shown again after it.
    bool hideForPrompt();
    void resumeAfterPrompt(std::function<void()> done);
    // Callbacks of the running (or waiting) capture: its first frame and a failure of its capture.
    void onFirstFrame(std::function<void()> callback);
    void onFailure(std::function<void()> callback);
    // A new generation: the session's hooks of the old capture are dropped.
    void reset();

    // What the running capture heard, and that it heard something.
    void deliverText(const QString& text) const;
    void noteActivity() const;

    // The agent's round: the agent's voice plays on a wireless output that stays open.
    bool wirelessOutputOpen() const { return state_.wirelessOutputOpen; }
    void setWirelessOutputOpen(bool open) { state_.wirelessOutputOpen = open; }
    // A dictation displaced the last capture.
    bool wasDisplaced() const { return state_.wasDisplaced; }

private:
    // Ends a waiting request: a new generation, then its end.
    void endPending();

    DictationSounds& sounds_;
    struct State {
        std::optional<Request> pending;
        std::shared_ptr<AgentAufnahmeHoerer> listener;
        std::int64_t generation = 0;
        bool promptLiftedMute = false;
        bool wirelessOutputOpen = false;
        bool wasDisplaced = false;
        // The waits for the session's next frame and for a failure of its capture.
        QMetaObject::Connection frameWait;
        QMetaObject::Connection failureWait;
    };
    State state_;
    // The run's property the capture writes.
    DictationRuns::AgentCaptureWrites writes_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
