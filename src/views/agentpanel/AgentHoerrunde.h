#pragma once
// What the panel's content asks of the panel around it about a voice round.

namespace zv {

class AgentHoerrundenAnzeige {
public:
    virtual ~AgentHoerrundenAnzeige() = default;
    // Clears the "shown only for the voice round" flag; true when it was set.
    virtual bool nurFuerHoerrundeLoesen() = 0;
};

} // namespace zv
