#pragma once

#include "platform/pasteboard/Pasteboard.h"

namespace zv {

// No pasteboard: nothing to read, every write refused, the change count never moves.
class UnavailablePasteboard final : public Pasteboard {
public:
    qint64 clearContents() override { return 0; }
    bool setString(const QString&) override { return false; }
    std::optional<QString> string() const override { return std::nullopt; }
    qint64 changeCount() const override { return 0; }
};

} // namespace zv
