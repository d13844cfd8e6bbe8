#pragma once
// One entry of the dictation history, and the running totals over all of them.

#include "base/Clock.h"
#include "models/ModuleMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

struct DictationRecord {
    QString id; // upper-case UUID; also names the recording file
    WallTime createdAt;
    qint64 durationMS = 0;
    QString finalText;
    QString rawText;
    EnhancementLevel enhancement = EnhancementLevel::none;
    qint64 wordCount = 0;
    qint64 charCount = 0;
    std::optional<QString> audioURL;
    std::optional<QString> accountID;
    bool preferRaw = false;
    // Absent in entries that never recorded it; readers treat absent as "differs".
    std::optional<bool> rawDiffersFromFinal;
    std::optional<QString> moduleSlug;
    std::optional<QString> shadowText;
    std::optional<QString> liveProvider;
    std::optional<QString> shadowProvider;
    std::optional<QString> engineRawText;
    std::optional<QString> shadowPreText;
    std::optional<QString> aiFreshMain;
    std::optional<QString> aiFreshShadow;
    bool multilingualDetected = false;
    std::optional<QString> translationTarget;

    // Texts compare by canonical equivalence, dates exactly.
    bool operator==(const DictationRecord& other) const;

    // A new record for a delivered dictation; derives the duration in milliseconds, the counts and
    // whether the raw text differs. Without an id a new UUID is generated.
    static DictationRecord create(std::optional<QString> id, WallTime createdAt, double durationSeconds,
                                  QString finalText, QString rawText, EnhancementLevel enhancement,
                                  std::optional<QString> moduleSlug, bool multilingualDetected,
                                  std::optional<QString> translationTarget);

    // Whether a raw text differs from the text delivered or refined from it: only when the two are
    // not canonically equivalent.
    static bool rawDiffers(const QString& rawText, const QString& finalText);
    // Seconds × 1000 truncated; below 1 (and not finite) gives 0, beyond 64 bits the largest value.
    static qint64 durationMillis(double seconds);
};

// Consistent with ==: texts hash in their composed form.
size_t qHash(const DictationRecord& record, size_t seed = 0);

// Keys are the field names in field order; absent optionals are left out; createdAt as seconds
// since 2001-01-01 (a number).
QByteArray encodeDictationRecord(const DictationRecord& record);
// Every non-optional field is required with its type; optionals may be missing or null.
std::optional<DictationRecord> decodeDictationRecord(const QJsonObject& object);
std::optional<DictationRecord> decodeDictationRecord(const QByteArray& json);

struct LifetimeStats {
    qint64 sessions = 0;
    qint64 words = 0;
    qint64 chars = 0;
    qint64 seconds = 0;

    bool operator==(const LifetimeStats&) const = default;

    // Typing time at 50 words per minute minus the time spoken, never below 0.
    qint64 savedSeconds() const;
};

} // namespace zv
