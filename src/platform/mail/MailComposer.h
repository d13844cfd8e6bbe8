#pragma once
// Handing a prepared e-mail to the user's mail program, and asking the user where to save a file.

#include "platform/PlatformChoice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

struct MailDraft {
    QString recipient;
    QString subject;
    QString body;
    QStringList attachments; // local file paths
    bool operator==(const MailDraft&) const = default;
};

class MailComposer {
public:
    virtual ~MailComposer() = default;
    // False when there is no way to compose mail on this machine.
    virtual bool isAvailable() const = 0;
    // False when the draft cannot be handed over as it is (for example with an attachment).
    virtual bool canCompose(const MailDraft& draft) const = 0;
    // Opens the draft in the mail program; false when it could not be handed over.
    virtual bool compose(const MailDraft& draft) = 0;
};

class SavePanel {
public:
    virtual ~SavePanel() = default;
    // Asks without blocking; `done` receives the chosen path, or nothing when cancelled.
    using PathDone = std::function<void(std::optional<QString>)>;
    virtual void ask(const QString& suggestedName, const QString& fileTypeLabel, PathDone done) = 0;
};

std::unique_ptr<MailComposer> makeMailComposer(PlatformChoice choice);
std::unique_ptr<SavePanel> makeSavePanel(PlatformChoice choice);

} // namespace zv
