#pragma once
// The general pasteboard. The change count grows whenever the contents are replaced, so a caller
// can tell whether someone else wrote since it last looked.
//
// Contents are items, each a list of types with their data. On X11 the clipboard holds a single
// item whose types are the owner's targets; several items written at once become one item with
// the types of all of them (the first item's data wins for a type they share).

#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

// The types of one item with their data, in the item's order.
using PasteboardItem = std::vector<std::pair<QString, QByteArray>>;

namespace pasteboardtypes {
inline const QString kPlainText = QStringLiteral("text/plain");
inline const QString kHtml = QStringLiteral("text/html");
} // namespace pasteboardtypes

// Answers the pasteboard's requests for promised data; may be called on any thread.
class PasteboardDataProvider {
public:
    virtual ~PasteboardDataProvider() = default;
    // The data handed over for a request of `type`: each type it sets with its bytes. The
    // requested type may be missing (the request then gets nothing).
    virtual PasteboardItem provideData(const QString& type) = 0;
    // The pasteboard will not ask again (its contents were replaced).
    virtual void finished() = 0;
};

// An item whose data is partly promised. Data set on it replaces the promise for that type,
// also after the item has been written.
class PromisedItem {
public:
    virtual ~PromisedItem() = default;
    virtual void setData(const QString& type, const QByteArray& data) = 0;
};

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

    // The types of each item, in order; none when the pasteboard answers no item list.
    virtual std::optional<std::vector<QStringList>> itemTypes() const = 0;
    // The data of one type of one item; none when it cannot be read. Reading a promised type
    // makes the provider answer.
    virtual std::optional<QByteArray> data(std::size_t item, const QString& type) const = 0;
    // Writes the items at once, after clearContents(); false when the pasteboard refused them.
    virtual bool writeItems(const std::vector<PasteboardItem>& items) = 0;
    // An item whose `promised` types the provider answers; none when the item refuses it.
    virtual std::shared_ptr<PromisedItem> makePromisedItem(std::shared_ptr<PasteboardDataProvider> provider,
                                                           const QStringList& promised) = 0;
    // Writes a promised item as the only item, after clearContents(); false when refused.
    virtual bool writePromisedItem(const std::shared_ptr<PromisedItem>& item) = 0;
};

std::shared_ptr<Pasteboard> makePasteboard(PlatformChoice choice);

} // namespace zv
