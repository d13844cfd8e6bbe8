#pragma once
// Where the pointer is on screen, as the hover and tooltip logic reads it.

#include <QCursor>
#include <QPoint>

namespace zv {

class PointerPosition {
public:
    virtual ~PointerPosition() = default;
    virtual QPoint now() const = 0;
};

// The desktop's own cursor.
class CursorPosition final : public PointerPosition {
public:
    QPoint now() const override { return QCursor::pos(); }
    static const CursorPosition& shared() {
        static const CursorPosition cursor;
        return cursor;
    }
};

} // namespace zv
