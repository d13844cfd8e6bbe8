#pragma once
// The window after a dictation's stop in which the Return presses the user makes in the target wait
// for the dictation's text: the key monitor holds them back, and lets them through once the text is
// in (or the window runs out) or drops them where the text will not come. One window per dictation;
// the next dictation's start closes a window still open. Owns the window's state; calls the key
// monitor's and the panels' seams and reads the current dictation and the front application.

#include "controller/ControllerPart.h"
#include "foundation/Cancellable.h"
#include "session/DictationSession.h"

#include <QUuid>

#include <cstdint>
#include <optional>

namespace zv {

// Whether the dictation's text is still on its way to its field, as the delivery stage answers it:
// the window waits for it, the anchor commands and the results hold back while it is.
class DeliveryProgress {
public:
    virtual ~DeliveryProgress() = default;
    // The text of a dictation is on its way to its field.
    virtual bool deliveryInProgress() const = 0;
    // A grace flush of a paste is scheduled and the field has not fetched the paste.
    virtual bool pasteGraceOpen() const = 0;
};

class ReturnHoldWindow : public ControllerPart {
public:
    ReturnHoldWindow(const ControllerContext& context, DictationRuns& runs, const DeliveryProgress& delivery);
    ~ReturnHoldWindow() override;

    bool isOpen() const { return state_.open; }
    // The dictation had its chance at a window (a later phase change opens none).
    void markUsed() { state_.used = true; }
    // While set, the end of a rescue keeps an open window (its text went in).
    void setSurvivesRescueRelease(bool survives) { state_.survivesRescueRelease = survives; }

    // Follows the session's phase: finalizing opens the window, a new recording closes it.
    void updateForPhase(DictationSession::Phase phase);
    void open();
    // Ends the window; `release` lets the held presses through, otherwise they are dropped.
    void close(const QString& reason, bool release);
    // The text of `dictationID` will not arrive: its window drops the held presses.
    void closeAfterFailedDelivery(const std::optional<QUuid>& dictationID);
    // One of the app's own panels took the keyboard: the presses were not meant for the target.
    void ownPanelBecameKey();

private:
    void schedulePoll();
    void tick();

    struct State {
        bool used = false;
        bool open = false;
        std::int64_t generation = 0;
        std::optional<QUuid> dictationID;
        double deadline = 0; // uptime seconds
        bool dropsAtDeadline = false;
        std::optional<Cancellable> poll;
        bool watchesPanels = false;
        bool survivesRescueRelease = false;
    };
    const DeliveryProgress& delivery_;
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
