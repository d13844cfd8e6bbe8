#pragma once
// Log categories of the local history and its recordings.

#include <QLoggingCategory>

namespace zv {

// The history database and its statements.
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
// The history store: maintenance, wipe, deletion, recording.
Q_DECLARE_LOGGING_CATEGORY(lcHistoryStore)
// Recording files: captures, kept recordings, sidecars, scans.
Q_DECLARE_LOGGING_CATEGORY(lcAudioFiles)

} // namespace zv
