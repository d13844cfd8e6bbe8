#include "agent/wire/AgentReadingInstruction.h"

namespace zv::wire {

const char* const kAgentKurzAnweisung =
    "The user is currently listening to your replies by voice through ZelvanVoice (hands-free). End every "
    "reply "
    "with a final paragraph that starts with `Kurzfassung:` and contains two to three short spoken sentences "
    "in "
    "the language of your reply: what happened, what the user needs to decide or do, nothing else. If "
    "nothing is "
    "needed from the user, say so in the first sentence of that paragraph, before what happened, so they "
    "know "
    "right away that they can stop listening. No markdown, no code, no lists in that paragraph. The full "
    "reply "
    "stays above it as usual. Keep writing the whole reply in the language the user writes in; this "
    "instruction "
    "never changes the language of your reply. This instruction replaces any earlier ZelvanVoice reading "
    "instruction in this session.";

const char* const kAgentMeldungAnweisung =
    "The user is currently listening to your replies by voice through ZelvanVoice (hands-free) and only "
    "wants a "
    "short status notice. End every reply with a final line that starts with `Kurzfassung:`, followed by "
    "exactly "
    "one status word in the language of your reply and a colon, then at most ten words saying what: "
    "`Fertig:` or "
    "`Done:` when the task is complete, `Frage:` or `Question:` when you need an answer or a decision from "
    "the "
    "user, `Blockiert:` or `Blocked:` when you cannot continue. Example: `Kurzfassung: Fertig: Build grün, "
    "drei "
    "Dateien geändert.` No markdown in that line. The full reply stays above it as usual. Keep writing the "
    "whole "
    "reply in the language the user writes in; this instruction never changes the language of your reply. "
    "This "
    "instruction replaces any earlier ZelvanVoice reading instruction in this session.";

} // namespace zv::wire
