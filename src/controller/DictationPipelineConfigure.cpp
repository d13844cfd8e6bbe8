// Wiring the controller once: every collaborator's callback that leads back into it (the wiring
// part), and the enable asked for before.

#include "controller/DictationPipeline.h"

namespace zv {

void DictationPipeline::configure() {
    if (state_.lifecycle.configured)
        return;
    state_.wiring->wire();

    state_.lifecycle.configured = true;
    if (runs_.enabled())
        enable();
}

} // namespace zv
