#pragma once
// The desktop's mail program through xdg-email, and a save dialog through zenity. Both are run
// with an argument list, never through a shell.

#include "platform/mail/MailComposer.h"

namespace zv {

class XdgMailComposer final : public MailComposer {
public:
    bool isAvailable() const override;
    bool canCompose(const MailDraft& draft) const override;
    bool compose(const MailDraft& draft) override;

    // The argument list handed to xdg-email.
    static QStringList arguments(const MailDraft& draft);
};

class ZenitySavePanel final : public SavePanel {
public:
    void ask(const QString& suggestedName, const QString& fileTypeLabel, PathDone done) override;

    // The argument list handed to zenity: the name proposed in `folder`, and a filter named
    // `fileTypeLabel` for the files that share the name's extension (none for a name without one).
    static QStringList arguments(const QString& suggestedName, const QString& fileTypeLabel,
                                 const QString& folder);
};

} // namespace zv
