#include "paste/PastePromise.h"

#include "base/Uuid.h"
#include "foundation/MainQueue.h"

namespace zv {

std::shared_ptr<PastePromise> PastePromise::create(const QString& text, bool markup,
                                                   const InlineMarkup* converter) {
    const bool converts =
        markup && converter && (text.contains(QLatin1Char('*')) || text.contains(QStringLiteral("<u>")));
    QString plain = converts ? converter->plainText(text) : text;
    std::optional<QString> html;
    if (converts)
        html = converter->html(text);
    return std::shared_ptr<PastePromise>(
        new PastePromise(std::move(plain), QString::fromStdString(makeUuidText()), std::move(html)));
}

PastePromise::PastePromise(QString plain, QString id, std::optional<QString> html)
    : plain(std::move(plain)), id(std::move(id)), html(std::move(html)) {}

bool PastePromise::didFetch() const {
    std::lock_guard lock(mutex_);
    return didFetch_;
}

bool PastePromise::timedOut() const {
    std::lock_guard lock(mutex_);
    return timedOut_;
}

void PastePromise::setTimedOut() {
    std::lock_guard lock(mutex_);
    timedOut_ = true;
}

void PastePromise::setFetchListener(std::shared_ptr<PasteFetchListener> listener) {
    std::lock_guard lock(mutex_);
    fetchListener_ = std::move(listener);
}

void PastePromise::setItem(std::shared_ptr<PromisedItem> item) {
    std::lock_guard lock(mutex_);
    item_ = std::move(item);
}

void PastePromise::retire() {
    std::lock_guard lock(mutex_);
    live_ = false;
    fetchListener_.reset();
    item_.reset();
}

void PastePromise::materialize() {
    std::shared_ptr<PromisedItem> item;
    {
        std::lock_guard lock(mutex_);
        item = item_;
    }
    if (!item)
        return;
    item->setData(pasteboardtypes::kPlainText, plain.toUtf8());
    if (html)
        item->setData(pasteboardtypes::kHtml, html->toUtf8());
}

PasteboardItem PastePromise::provideData(const QString& type) {
    std::shared_ptr<PasteFetchListener> listener;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = !didFetch_ && live_;
        didFetch_ = true;
        listener = fetchListener_;
    }
    PasteboardItem provided;
    if (type == pasteboardtypes::kHtml && html)
        provided.emplace_back(pasteboardtypes::kHtml, html->toUtf8());
    else
        provided.emplace_back(pasteboardtypes::kPlainText, plain.toUtf8());
    // The listener hears it after the data has gone to the pasteboard, on the main thread.
    if (first && listener)
        MainQueue::instance().post([listener = std::move(listener)] { listener->firstFetched(); });
    return provided;
}

void PastePromise::finished() {
    std::lock_guard lock(mutex_);
    item_.reset();
}

} // namespace zv
