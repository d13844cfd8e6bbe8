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
    std::optional<std::vector<QStringList>> itemTypes() const override { return std::nullopt; }
    std::optional<QByteArray> data(std::size_t, const QString&) const override { return std::nullopt; }
    bool writeItems(const std::vector<PasteboardItem>&) override { return false; }
    std::shared_ptr<PromisedItem> makePromisedItem(std::shared_ptr<PasteboardDataProvider>,
                                                   const QStringList&) override {
        return nullptr;
    }
    bool writePromisedItem(const std::shared_ptr<PromisedItem>&) override { return false; }
};

} // namespace zv
