// Commands the controller answers itself: text from the menu inserted at the focus.

#include "controller/DictationPipeline.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"
#include <QCoreApplication>

namespace zv {

void DictationPipeline::insertText(const QString& text, bool markup) {
    using Outcome = TextInserter::Outcome;
    const Outcome outcome = delivery().insertAtFocus(text, markup, std::nullopt);
    if (outcome == Outcome::pasted || outcome == Outcome::skipped)
        return;
    returnHold().closeAfterFailedDelivery(std::nullopt);
    std::optional<RunningApplication> app = seams().frontApp.frontmostOther();
    delivery().reportNotInserted(text, std::nullopt, markup,
                                 QCoreApplication::translate("DictationPipeline", "Nicht eingefügt"),
                                 std::nullopt, std::nullopt, app);
}

} // namespace zv
