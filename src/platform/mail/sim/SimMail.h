#pragma once
// A mail program and a save panel that record what they were given and answer as scripted.

#include "platform/mail/MailComposer.h"

#include <vector>

namespace zv::sim {

class SimMailComposer final : public MailComposer {
public:
    bool available = true;
    bool acceptsAttachments = true;
    std::vector<MailDraft> composed;

    bool isAvailable() const override { return available; }
    bool canCompose(const MailDraft& draft) const override {
        return available && (acceptsAttachments || draft.attachments.isEmpty());
    }
    bool compose(const MailDraft& draft) override {
        if (!canCompose(draft))
            return false;
        composed.push_back(draft);
        return true;
    }
};

class SimSavePanel final : public SavePanel {
public:
    std::optional<QString> answer; // nothing: the user cancels
    std::vector<QString> suggestedNames;

    void ask(const QString& suggestedName, const QString&, PathDone done) override {
        suggestedNames.push_back(suggestedName);
        done(answer);
    }
};

} // namespace zv::sim
