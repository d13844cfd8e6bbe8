#include "platform/pasteboard/sim/SimPasteboard.h"

namespace zv::sim {

// One item: data set now, and promised types answered by the provider on first request.
class SimPasteboard::Item final : public PromisedItem {
public:
    Item() = default;
    Item(std::shared_ptr<PasteboardDataProvider> provider, QStringList promised)
        : provider_(std::move(provider)), promised_(std::move(promised)) {}

    void setData(const QString& type, const QByteArray& data) override {
        std::lock_guard lock(mutex_);
        for (auto& [t, d] : data_)
            if (t == type) {
                d = data;
                return;
            }
        data_.emplace_back(type, data);
    }

    QStringList types() const {
        std::lock_guard lock(mutex_);
        QStringList types;
        for (const auto& [type, data] : data_)
            types.append(type);
        for (const auto& type : promised_)
            if (!types.contains(type))
                types.append(type);
        return types;
    }

    std::optional<QByteArray> read(const QString& type) {
        std::shared_ptr<PasteboardDataProvider> provider;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [t, d] : data_)
                if (t == type)
                    return d;
            if (!promised_.contains(type))
                return std::nullopt;
            provider = provider_;
        }
        // As on the platform, the provider sets whatever it sets; the request gets what it set
        // for the requested type.
        for (const auto& [t, d] : provider->provideData(type))
            setData(t, d);
        std::lock_guard lock(mutex_);
        for (const auto& [t, d] : data_)
            if (t == type)
                return d;
        return std::nullopt;
    }

    PasteboardItem stored() const {
        std::lock_guard lock(mutex_);
        return data_;
    }

    void finish() {
        std::shared_ptr<PasteboardDataProvider> provider;
        {
            std::lock_guard lock(mutex_);
            provider = std::move(provider_);
            promised_.clear();
        }
        if (provider)
            provider->finished();
    }

private:
    mutable std::mutex mutex_;
    PasteboardItem data_;
    std::shared_ptr<PasteboardDataProvider> provider_;
    QStringList promised_;
};

SimPasteboard::~SimPasteboard() {
    replace({});
}

void SimPasteboard::replace(std::vector<std::shared_ptr<Item>> items) {
    auto old = std::move(items_);
    items_ = std::move(items);
    for (const auto& item : old)
        item->finish();
}

qint64 SimPasteboard::clearContents() {
    replace({});
    return ++changeCount_;
}

bool SimPasteboard::setString(const QString& text) {
    auto item = std::make_shared<Item>();
    item->setData(pasteboardtypes::kPlainText, text.toUtf8());
    replace({item});
    return true;
}

std::optional<QString> SimPasteboard::string() const {
    if (items_.empty())
        return std::nullopt;
    const auto bytes = items_.front()->read(pasteboardtypes::kPlainText);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<std::vector<QStringList>> SimPasteboard::itemTypes() const {
    if (changesDuringRead_ > 0) {
        --changesDuringRead_;
        ++changeCount_;
    }
    if (itemListMissing_)
        return std::nullopt;
    std::vector<QStringList> types;
    for (const auto& item : items_)
        types.push_back(item->types());
    return types;
}

std::optional<QByteArray> SimPasteboard::data(std::size_t item, const QString& type) const {
    if (item >= items_.size() || unreadable_.contains(type))
        return std::nullopt;
    return items_[item]->read(type);
}

bool SimPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    if (failedWrites_ > 0) {
        --failedWrites_;
        return false;
    }
    std::vector<std::shared_ptr<Item>> made;
    for (const auto& entry : items) {
        auto item = std::make_shared<Item>();
        for (const auto& [type, data] : entry)
            item->setData(type, data);
        made.push_back(std::move(item));
    }
    replace(std::move(made));
    return true;
}

std::shared_ptr<PromisedItem>
SimPasteboard::makePromisedItem(std::shared_ptr<PasteboardDataProvider> provider,
                                const QStringList& promised) {
    if (providersRefused_ || !provider)
        return nullptr;
    return std::make_shared<Item>(std::move(provider), promised);
}

bool SimPasteboard::writePromisedItem(const std::shared_ptr<PromisedItem>& item) {
    auto own = std::dynamic_pointer_cast<Item>(item);
    if (!own)
        return false;
    if (failedWrites_ > 0) {
        --failedWrites_;
        return false;
    }
    replace({std::move(own)});
    return true;
}

void SimPasteboard::externalWrite(const QString& text) {
    ++changeCount_;
    setString(text);
}

void SimPasteboard::externalWriteItems(const std::vector<PasteboardItem>& items) {
    ++changeCount_;
    const int failed = std::exchange(failedWrites_, 0);
    writeItems(items);
    failedWrites_ = failed;
}

std::vector<PasteboardItem> SimPasteboard::storedItems() const {
    std::vector<PasteboardItem> items;
    for (const auto& item : items_)
        items.push_back(item->stored());
    return items;
}

} // namespace zv::sim
