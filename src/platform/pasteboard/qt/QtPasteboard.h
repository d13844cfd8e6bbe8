#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QMetaObject>

namespace zv {

// The system clipboard through QClipboard. Needs a QGuiApplication; without one it refuses
// every write and reads nothing. Changes by other programs are counted through dataChanged.
// A promised item is a QMimeData that asks its provider when another program requests a type.
// A write counts as refused when, on X11, the clipboard's owner afterwards is not this process.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;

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

private:
    QMetaObject::Connection connection_;
    qint64 changeCount_ = 0;
    bool writing_ = false;
};

} // namespace zv
