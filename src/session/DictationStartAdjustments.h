#pragma once
// What the start of a dictation changes in the stream configuration the settings built: what the
// dictation is for (an agent's answer, an assistant question, a text for one of the program's own
// inputs is never translated) and the uplink codec the account names. The text around the caret
// and the output mode have their own steps of the start.

#include "stream/DictationConfig.h"

namespace zv {

struct DictationStartAdjustments {
    // The dictation answers agent mode.
    bool agentCapture = false;
    // The start was forced into the assistant.
    bool forcedAssistant = false;
    // The text goes to one of the program's own inputs: the answer field has the focus or the quick
    // dictionary or the feedback form is open (an agent capture and the assistant count too).
    bool ownInput = false;
    // The account's usage record names Opus as its uplink codec.
    bool usesOpusUplink = false;

    // Before the field context is read: an agent's answer has the default context; neither an
    // assistant question nor a text for the program's own inputs is translated, and an assistant
    // question gets no dictation markers.
    void applyPurpose(DictationConfig& config) const;
    // As the session starts: the codec the account names, none otherwise.
    void applyUplink(DictationConfig& config) const;
};

} // namespace zv
