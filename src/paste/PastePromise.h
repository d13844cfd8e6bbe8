#pragma once
// The promise behind a paste: the pasteboard item carries no text until the target application
// asks for it, and the first request proves that the target pasted.

#include "platform/pasteboard/Pasteboard.h"
#include "text/InlineMarkupConverter.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zv {

// Hears, on the main thread, that the target fetched the promised text for the first time.
class PasteFetchListener {
public:
    virtual ~PasteFetchListener() = default;
    virtual void firstFetched() = 0;
};

class PastePromise final : public PasteboardDataProvider {
public:
    // The plain text is `text`, unless `markup` is set and the text holds "*" or "<u>": then the
    // plain text and the HTML are the markup's conversions. Without a converter the text is
    // pasted as it is.
    static std::shared_ptr<PastePromise> create(const QString& text, bool markup,
                                                const InlineMarkup* converter);

    const QString plain;
    const QString id;
    const std::optional<QString> html;

    bool didFetch() const;
    bool timedOut() const;
    void setTimedOut();
    // The promise keeps the listener until it is retired.
    void setFetchListener(std::shared_ptr<PasteFetchListener> listener);
    void setItem(std::shared_ptr<PromisedItem> item);
    // Still answers data requests afterwards, but never reports a fetch.
    void retire();
    // Puts the text on the written item as real data, so it outlives the promise.
    void materialize();

    PasteboardItem provideData(const QString& type) override;
    void finished() override;

private:
    PastePromise(QString plain, QString id, std::optional<QString> html);

    mutable std::mutex mutex_;
    bool didFetch_ = false;
    bool live_ = true;
    std::shared_ptr<PasteFetchListener> fetchListener_;
    bool timedOut_ = false;
    std::shared_ptr<PromisedItem> item_;
};

} // namespace zv
