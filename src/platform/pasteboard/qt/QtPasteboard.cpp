#include "platform/pasteboard/qt/QtPasteboard.h"

#include "platform/pasteboard/linux/X11ClipboardOwner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <mutex>

namespace zv {

namespace detail_QtPasteboard {

QClipboard* clipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

// After a write: whether the clipboard took it. On X11 the server may have ignored the claim
// (another program's later claim not yet handled here); elsewhere the write is taken as done.
bool claimed() {
    return x11OwnsClipboard().value_or(true);
}

// What a promised item holds; shared by the item handle and the clipboard's QMimeData, which Qt
// deletes when the clipboard is replaced.
struct PromiseState {
    std::mutex mutex;
    std::shared_ptr<PasteboardDataProvider> provider;
    QStringList promised;
    PasteboardItem data;

    std::optional<QByteArray> find(const QString& type) {
        for (const auto& [t, d] : data)
            if (t == type)
                return d;
        return std::nullopt;
    }
    void set(const QString& type, const QByteArray& bytes) {
        for (auto& [t, d] : data)
            if (t == type) {
                d = bytes;
                return;
            }
        data.emplace_back(type, bytes);
    }
};

class PromiseMimeData final : public QMimeData {
public:
    explicit PromiseMimeData(std::shared_ptr<PromiseState> state) : state_(std::move(state)) {}
    ~PromiseMimeData() override {
        std::shared_ptr<PasteboardDataProvider> provider;
        {
            std::lock_guard lock(state_->mutex);
            provider = std::move(state_->provider);
            state_->promised.clear();
        }
        if (provider)
            provider->finished();
    }

    QStringList formats() const override {
        std::lock_guard lock(state_->mutex);
        QStringList formats;
        for (const auto& [type, data] : state_->data)
            formats.append(type);
        for (const auto& type : state_->promised)
            if (!formats.contains(type))
                formats.append(type);
        return formats;
    }

    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        std::shared_ptr<PasteboardDataProvider> provider;
        {
            std::lock_guard lock(state_->mutex);
            if (const auto bytes = state_->find(mimeType))
                return *bytes;
            if (!state_->promised.contains(mimeType))
                return {};
            provider = state_->provider;
        }
        if (!provider)
            return {};
        const PasteboardItem provided = provider->provideData(mimeType);
        std::lock_guard lock(state_->mutex);
        for (const auto& [type, bytes] : provided)
            state_->set(type, bytes);
        if (const auto bytes = state_->find(mimeType))
            return *bytes;
        return {};
    }

private:
    std::shared_ptr<PromiseState> state_;
};

class QtPromisedItem final : public PromisedItem {
public:
    explicit QtPromisedItem(std::shared_ptr<PromiseState> state) : state(std::move(state)) {}
    void setData(const QString& type, const QByteArray& data) override {
        std::lock_guard lock(state->mutex);
        state->set(type, data);
    }
    std::shared_ptr<PromiseState> state;
};

} // namespace detail_QtPasteboard

QtPasteboard::QtPasteboard() {
    if (auto* board = detail_QtPasteboard::clipboard())
        connection_ = QObject::connect(board, &QClipboard::dataChanged, [this] {
            if (!writing_)
                ++changeCount_;
        });
}

QtPasteboard::~QtPasteboard() {
    QObject::disconnect(connection_);
}

qint64 QtPasteboard::clearContents() {
    if (auto* board = detail_QtPasteboard::clipboard()) {
        writing_ = true;
        board->clear(QClipboard::Clipboard);
        writing_ = false;
    }
    return ++changeCount_;
}

bool QtPasteboard::setString(const QString& text) {
    auto* board = detail_QtPasteboard::clipboard();
    if (!board)
        return false;
    writing_ = true;
    board->setText(text, QClipboard::Clipboard);
    writing_ = false;
    return detail_QtPasteboard::claimed();
}

std::optional<QString> QtPasteboard::string() const {
    auto* board = detail_QtPasteboard::clipboard();
    if (!board)
        return std::nullopt;
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

std::optional<std::vector<QStringList>> QtPasteboard::itemTypes() const {
    auto* board = detail_QtPasteboard::clipboard();
    if (!board)
        return std::nullopt;
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    if (!data)
        return std::nullopt;
    const QStringList formats = data->formats();
    if (formats.isEmpty())
        return std::vector<QStringList>{};
    return std::vector<QStringList>{formats};
}

std::optional<QByteArray> QtPasteboard::data(std::size_t item, const QString& type) const {
    auto* board = detail_QtPasteboard::clipboard();
    if (!board || item != 0)
        return std::nullopt;
    const QMimeData* data = board->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    return data->data(type);
}

bool QtPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    auto* board = detail_QtPasteboard::clipboard();
    if (!board)
        return false;
    if (items.empty())
        return true;
    auto* mime = new QMimeData;
    for (const auto& item : items)
        for (const auto& [type, bytes] : item)
            if (!mime->hasFormat(type))
                mime->setData(type, bytes);
    writing_ = true;
    board->setMimeData(mime, QClipboard::Clipboard);
    writing_ = false;
    return detail_QtPasteboard::claimed();
}

std::shared_ptr<PromisedItem> QtPasteboard::makePromisedItem(std::shared_ptr<PasteboardDataProvider> provider,
                                                             const QStringList& promised) {
    if (!provider || !detail_QtPasteboard::clipboard())
        return nullptr;
    auto state = std::make_shared<detail_QtPasteboard::PromiseState>();
    state->provider = std::move(provider);
    state->promised = promised;
    return std::make_shared<detail_QtPasteboard::QtPromisedItem>(std::move(state));
}

bool QtPasteboard::writePromisedItem(const std::shared_ptr<PromisedItem>& item) {
    auto* board = detail_QtPasteboard::clipboard();
    auto promised = std::dynamic_pointer_cast<detail_QtPasteboard::QtPromisedItem>(item);
    if (!board || !promised)
        return false;
    writing_ = true;
    board->setMimeData(new detail_QtPasteboard::PromiseMimeData(promised->state), QClipboard::Clipboard);
    writing_ = false;
    if (detail_QtPasteboard::claimed())
        return true;
    // Nobody can ask for the promise: Qt keeps the data until the next write, without the provider
    // and without what was set on the item.
    std::lock_guard lock(promised->state->mutex);
    promised->state->provider.reset();
    promised->state->promised.clear();
    promised->state->data.clear();
    return false;
}

} // namespace zv
