#pragma once
// The reading instructions an agent gets while the user listens hands-free: the app appends one to
// a spoken reply on a held stop, the companion gives it as context at the start of a prompt.

namespace zv::wire {

extern const char* const kAgentKurzAnweisung;
extern const char* const kAgentMeldungAnweisung;

} // namespace zv::wire
