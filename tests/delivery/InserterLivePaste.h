#pragma once
// The live-paste closure the controller gives a coordinator, reduced to what tests of the
// coordinator need: each block goes through the real text inserter, refused when the target is
// no longer valid or the inserter does not paste.

#include "delivery/DirectDictationCoordinator.h"
#include "paste/TextInserter.h"
#include "support/CoordinatorFakes.h"

#include <memory>

namespace zv::test {

inline FakeDeliveryPaste::PasteHook livePasteThrough(std::shared_ptr<TextInserter> inserter) {
    return [inserter = std::move(inserter)](const QString& text, bool rich, bool,
                                            std::function<bool()> stillValid, std::function<void()> onFetched,
                                            std::function<std::optional<live::HandBack>()> onNotFetched) {
        if (!stillValid())
            return live::PasteStart::refused(live::EndReason::focusLost);
        TextInserter::Request r;
        r.text = text;
        r.markup = rich;
        PasteAttempt& paste = inserter->nextPaste();
        if (onFetched)
            QObject::connect(&paste, &PasteAttempt::fetched, &paste, onFetched);
        QObject::connect(&paste, &PasteAttempt::notFetched, &paste, [onNotFetched] { onNotFetched(); });
        return inserter->insert(r) == TextInserter::Outcome::pasted
                   ? live::PasteStart::postedNow()
                   : live::PasteStart::refused(live::EndReason::targetUnclear);
    };
}

} // namespace zv::test
