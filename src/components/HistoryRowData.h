#pragma once
// What the start page's history list hands one of its rows (ZVHistoryRow) of an entry.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// What a row of the list shows of its entry, in one value. The values only kept recordings have
// stay empty for dictations.
struct ZVHistoryRowData {
    Q_GADGET
    QML_VALUE_TYPE(zvHistoryRowData)

public:
    QString kind; // "dictation" or "recovery"
    QString entryID;
    QObject* rowModel = nullptr; // the dictation's HistoryRowModel
    QString timeText;
    QString lengthText;
    QString text;
    QString retryError;
    bool canExpand = false;
    bool showsFullText = true;
    bool hasAudio = false;
    // Dictations of this kind keep a recording, so a missing one is worth a note.
    bool recordsAudio = false;
    // A kept recording's status line and state.
    QString statusMarkdown;
    bool statusSpinner = false;
    bool statusFullHeight = false;
    QString error;
    bool working = false;

    bool operator==(const ZVHistoryRowData&) const = default;
};

} // namespace zv
