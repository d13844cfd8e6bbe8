#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <QMetaObject>

namespace zv {

// The system clipboard through QClipboard. Needs a QGuiApplication; without one it refuses
// every write and reads nothing. Changes by other programs are counted through dataChanged.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;

    qint64 clearContents() override;
    bool setString(const QString& text) override;
    std::optional<QString> string() const override;
    qint64 changeCount() const override { return changeCount_; }

private:
    QMetaObject::Connection connection_;
    qint64 changeCount_ = 0;
    bool writing_ = false;
};

} // namespace zv
