// Commands the controller answers itself: text from the menu inserted at the focus.

#include "controller/DictationPipeline.h"

namespace zv {

void DictationPipeline::insertText(const QString& text, bool markup) {
    using Outcome = TextInserter::Outcome;
    const Outcome outcome = delivery().insertAtFocus(text, markup, std::nullopt, nullptr, {});
    if (outcome == Outcome::pasted || outcome == Outcome::skipped)
        return;
    // The text is offered again, as plain text; "Einfügen" goes back to the application in front.
    delivery().reportNotInserted(text, std::nullopt, markup, std::nullopt, std::nullopt, std::nullopt,
                                 seams().frontApp.frontmostOther());
}

} // namespace zv
