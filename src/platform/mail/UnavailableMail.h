#pragma once

#include "foundation/MainQueue.h"
#include "platform/mail/MailComposer.h"

namespace zv {

// No mail program: nothing can be composed.
class UnavailableMailComposer final : public MailComposer {
public:
    bool isAvailable() const override { return false; }
    bool canCompose(const MailDraft&) const override { return false; }
    bool compose(const MailDraft&) override { return false; }
};

// No save dialog: every question is answered as cancelled, on the main queue.
class UnavailableSavePanel final : public SavePanel {
public:
    void ask(const QString&, const QString&, PathDone done) override {
        MainQueue::instance().post([done = std::move(done)] {
            if (done)
                done(std::nullopt);
        });
    }
};

} // namespace zv
