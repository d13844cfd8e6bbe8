#include "platform/pasteboard/qt/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zv {

namespace detail_QtPasteboard {

QClipboard* clipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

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
    return true;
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

} // namespace zv
