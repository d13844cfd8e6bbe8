#pragma once
// The markers the speech service writes for dictated punctuation ("[[ZV-ZODI-COMMA-0001]]"),
// turned into their characters before any text is shown, inserted, stored or sent on.

#include <QString>

namespace zv {

struct DictationMarkers {
    // Every marker replaced by its character; unknown names vanish. Safe from any thread.
    static QString replace(const QString& text);
    // Every marker removed (for the field text sent as context).
    static QString remove(const QString& text);
};

} // namespace zv
