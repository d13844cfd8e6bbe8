#pragma once
// A stored text module: a template with jump and choice fields, called by one of its names.

#include "base/Clock.h"

#include <QString>
#include <QStringList>
#include <QUuid>

namespace zv {

struct TextModule {
    QUuid id;
    QString title;
    QStringList spokenAliases;
    // The template text, fields in double square brackets.
    QString bodySource;
    bool isEnabled = true;
    int schemaVersion = 1;
    int revision = 0;
    WallTime updatedAt{};
    bool operator==(const TextModule&) const = default;
};

// The user-input counters at one moment: keys seen by the key tap, mouse-down clicks, the tap's
// generation, and whether the tap was observing at all.
struct UserInputSnapshot {
    quint64 keys = 0;
    quint32 clicks = 0;
    quint64 generation = 0;
    bool observing = false;
    bool operator==(const UserInputSnapshot&) const = default;
    // True only when both were observed and no key press, click or restart of the tap came in
    // between.
    bool unchangedSince(const UserInputSnapshot& baseline) const {
        return baseline.observing && observing && keys == baseline.keys && clicks == baseline.clicks &&
               generation == baseline.generation;
    }
};

// Where the user-input counters are read now.
class UserInputCounters {
public:
    virtual ~UserInputCounters() = default;
    // Until the key tap is joined, input counts as not observed.
    virtual UserInputSnapshot inputSnapshot() const = 0;
};

} // namespace zv
