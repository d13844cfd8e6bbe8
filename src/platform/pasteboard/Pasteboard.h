#pragma once
// The general pasteboard, for putting plain text on it. The change count grows whenever the
// contents are replaced, so a caller can tell whether someone else wrote since it last looked.

#include "platform/PlatformChoice.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Empties the pasteboard and takes it over; returns the new change count.
    virtual qint64 clearContents() = 0;
    // Puts `text` on the pasteboard as plain text; false when the pasteboard refused it.
    virtual bool setString(const QString& text) = 0;
    // The plain text on the pasteboard, if any.
    virtual std::optional<QString> string() const = 0;
    virtual qint64 changeCount() const = 0;
};

std::shared_ptr<Pasteboard> makePasteboard(PlatformChoice choice);

} // namespace zv
