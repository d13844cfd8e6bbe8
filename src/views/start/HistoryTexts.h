#pragma once
// The texts and small figures of the start page's history: lifetime figures, lengths, export
// names, provider letters, the empty state, the recovery rows' status lines, the comparison marks
// and the row menu's place. Pure functions; everything that depends on the time takes it.

#include "base/Clock.h"
#include "history/DictationRecoveryStore.h"
#include "models/DictationRecord.h"
#include "models/DictationShortcut.h"
#include "models/Language.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zv {

// "wenige Sekunden" below a minute; minutes below an hour; hours and minutes from then on, zero
// units left out; every space a no-break space.
QString savedDurationText(qint64 seconds, AppUILanguage language);
// An integer with the grouping of the interface language ("12.345", "12,345").
QString groupedNumber(qint64 value, AppUILanguage language);
// Words × 60 / seconds, halves away from zero; 0 below one second.
qint64 wordsPerMinute(qint64 words, qint64 seconds);
// The statistics line shows from ten minutes of dictation on, unless testers force the welcome.
bool lifetimeFiguresShown(const LifetimeStats& stats, bool testerUIActive, bool forceWelcomeBanner);

// "%02d:%02d" of whole minutes and seconds; minutes are not capped.
QString dictationLengthText(qint64 durationMS);
QString recordingLengthText(double estimatedSeconds);

// "<name>-Diktat-yyyy-MM-dd-HHmm.<extension>" in local time; the dot stays for an empty extension.
QString exportFileName(const QString& appDisplayName, WallTime createdAt, const QString& extension);

// "–" for none; "A" … "E" for "stt_a" … "stt_e"; any other id capitalised word by word.
QString providerLetter(const std::optional<QString>& provider);

// The name of the dictation key in the empty state, none when it has none.
std::optional<QString> dictationKeyName(const DictationShortcut& shortcut);

// The empty state as our own markdown: the key name, escaped, in strong emphasis.
QString historyEmptyMarkdown(bool searching, const std::optional<QString>& keyName);

// "1 markiertes Diktat wird …" / "%n markierte Diktate werden …".
QString bulkDeleteMessage(qint64 count);

// The status line of a recovery row.
struct RecoveryStatus {
    bool spinner = false;
    // Our own markdown (fixed texts escaped, links only to the row's actions).
    QString markdown;
    // The line wraps instead of being cut.
    bool fullHeight = true;
    // The link words this status offers ("restore", "copy"); any other is ignored.
    QStringList links;
    bool operator==(const RecoveryStatus&) const = default;
};
RecoveryStatus recoveryStatus(const DictationRecoveryStore::Item& item, bool online, bool restoreAllowed);

// The words of `text` that are new against `baseline`, as [start, length) ranges in `text`;
// empty when nothing is marked. Words are split at single spaces; removed words are ignored.
std::vector<std::pair<int, int>> comparisonMarks(const QString& text, const std::optional<QString>& baseline);

// Top-left corner of the row menu (232 wide) under a "more" button whose bounds end at
// (`anchorMaxX`, `anchorMaxY`) in the list's coordinates.
QPointF rowMenuOrigin(double anchorMaxX, double anchorMaxY);

} // namespace zv
