#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QSet>

#include <mutex>

namespace zv::sim {

// In-process pasteboard. Like the original, clearing takes ownership and counts as a change;
// writing after a clear does not count again. A write by another program is simulated with
// `externalWrite`, a target application's paste with `fetch`. Faults are scripted: unreadable
// types, a missing item list, changes while a reader looks, refused writes and providers.
class SimPasteboard final : public Pasteboard {
public:
    ~SimPasteboard() override;

    qint64 clearContents() override;
    bool setString(const QString& text) override;
    std::optional<QString> string() const override;
    qint64 changeCount() const override { return changeCount_; }
    std::optional<std::vector<QStringList>> itemTypes() const override;
    std::optional<QByteArray> data(std::size_t item, const QString& type) const override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    std::shared_ptr<PromisedItem> makePromisedItem(std::shared_ptr<PasteboardDataProvider> provider,
                                                   const QStringList& promised) override;
    bool writePromisedItem(const std::shared_ptr<PromisedItem>& item) override;

    // Another program replaces the contents (one change).
    void externalWrite(const QString& text);
    void externalWriteItems(const std::vector<PasteboardItem>& items);
    // A target application reads `type` of the first item, as a paste does.
    std::optional<QByteArray> fetch(const QString& type = pasteboardtypes::kPlainText) {
        return data(0, type);
    }
    // The contents as stored, promised types that were never answered left out; reads nothing.
    std::vector<PasteboardItem> storedItems() const;

    void setUnreadableType(const QString& type) { unreadable_.insert(type); }
    void setItemListMissing(bool missing) { itemListMissing_ = missing; }
    // The next `count` item-list reads each see another program change the contents first.
    void setChangesDuringRead(int count) { changesDuringRead_ = count; }
    // The next `count` writes of items are refused.
    void failWrites(int count) { failedWrites_ = count; }
    void setProvidersRefused(bool refused) { providersRefused_ = refused; }

    class Item;

private:
    void replace(std::vector<std::shared_ptr<Item>> items);

    std::vector<std::shared_ptr<Item>> items_;
    mutable qint64 changeCount_ = 0;
    QSet<QString> unreadable_;
    bool itemListMissing_ = false;
    mutable int changesDuringRead_ = 0;
    int failedWrites_ = 0;
    bool providersRefused_ = false;
};

} // namespace zv::sim
