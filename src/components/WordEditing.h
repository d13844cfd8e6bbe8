#pragma once
// The rules of the two word editors. Word chips: a word is trimmed of spaces and tabs and
// lower-cased, added once, removed wherever it occurs. Wake word: the first entry of the list is
// shown and edited; a saved word (trimmed, lower-cased, inner spaces kept) replaces the whole
// list, and a voice or dictation command is refused.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

namespace wordchips {
QString normalized(const QString& draft);
// The list after adding `draft`; unchanged for a blank draft or a word already there.
QStringList added(const QStringList& words, const QString& draft);
QStringList removed(const QStringList& words, const QString& word);
} // namespace wordchips

namespace wakeword {
QString normalized(const QString& draft);
QString current(const QStringList& triggers);
bool isCommand(const QString& word);
// Return or "Übernehmen".
struct Commit {
    enum class Outcome { close, showHint, store } outcome;
    QStringList triggers; // for store
};
Commit commit(const QStringList& triggers, const QString& draft);
// The popover closes (any way): the list to store, if any.
std::optional<QStringList> onClose(const QStringList& triggers, const QString& draft);
} // namespace wakeword

// The rules for QML.
class ZVWordRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QStringList chipsAdded(const QStringList& words, const QString& draft) const {
        return wordchips::added(words, draft);
    }
    Q_INVOKABLE QStringList chipsRemoved(const QStringList& words, const QString& word) const {
        return wordchips::removed(words, word);
    }
    Q_INVOKABLE QString currentWakeWord(const QStringList& triggers) const {
        return wakeword::current(triggers);
    }
    // What Return or "Übernehmen" does with `draft`: "close", "hint" or "store".
    Q_INVOKABLE QString wakeCommitOutcome(const QString& draft) const;
    Q_INVOKABLE QString wakeNormalized(const QString& draft) const { return wakeword::normalized(draft); }
    // The list to store on closing, or undefined.
    Q_INVOKABLE QVariant wakeClose(const QStringList& triggers, const QString& draft) const;
};

} // namespace zv
