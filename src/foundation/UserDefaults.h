#pragma once
// Type-faithful key-value store persisted to one file per suite.
//
// Values keep their kind: bool, integer (64-bit), double, string, string list, data, date,
// dictionary and array. A typed read of a value of another kind answers nothing, and an
// integer never reads as a double or the other way round. Writes land in memory at once and
// reach the file through one writer queue that coalesces bursts; every write is atomic.

#include "base/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

namespace zv {

class DispatchQueue;

class UserDefaults : public QObject {
    Q_OBJECT
public:
    // Opens (or starts) the defaults file at `path`. Opening the same file again after flush()
    // is what a restart of the process sees. A file that cannot be read in whole is renamed to
    // "<file>.unreadable-<UUID>"; the defaults go on with the entries that could be read (none
    // when the file is not ours), which are written back under the file's name.
    explicit UserDefaults(QString path, QObject* parent = nullptr);
    ~UserDefaults() override;

    const QString& path() const { return path_; }

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList>
    stringListValue(const QString& key) const; // also an array holding only strings
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;
    // A stored date as a point in time, clamped into the range a WallTime holds (StoredDate.h).
    std::optional<WallTime> timeValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    // The stored value as it is (invalid when absent).
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    // Stores `value`; false (nothing stored) when it is not one of the kinds above.
    bool set(const QString& key, const QVariant& value);
    void setBool(const QString& key, bool v) { set(key, QVariant(v)); }
    void setInteger(const QString& key, qint64 v) { set(key, QVariant(v)); }
    void setDouble(const QString& key, double v) { set(key, QVariant(v)); }
    void setString(const QString& key, const QString& v) { set(key, QVariant(v)); }
    void remove(const QString& key);

    // Writes pending changes to the file and waits until they are there.
    void flush();

    // Normalises a value to the stored kinds: integers to 64-bit, dates to UTC, containers recursively
    // (at most 64 levels deep); dates within the years 1 to 9999.
    static std::optional<QVariant> normalized(const QVariant& value);

    // The file's bytes. decode() answers nothing for anything the writer would not have produced,
    // and never allocates much more than the input's size.
    static QByteArray encode(const QVariantMap& values);
    static std::optional<QVariantMap> decode(const QByteArray& bytes);

    // What can be read of a file that may be damaged: every entry before a break in the bytes,
    // except those whose value the writer never produces (listed in `dropped`). None when the
    // file is not a defaults file at all.
    struct Readable {
        QVariantMap values;
        QStringList dropped;           // keys of which no copy could be read
        QStringList duplicatesDropped; // keys held twice, of which an unreadable copy was dropped
        bool duplicated = false;       // a key was held more than once
        bool complete = false;         // every entry was there and nothing followed them
        bool whole() const { return complete && dropped.isEmpty() && !duplicated; }
    };
    static std::optional<Readable> decodeReadable(const QByteArray& bytes);

Q_SIGNALS:
    // Emitted on the main thread after a set (even to an equal value) or a removal of an existing key.
    void valueChanged(const QString& key);

private:
    void load();
    void scheduleWrite();
    void writeNow();
    void notify(const QString& key);

    QString path_;
    mutable std::mutex mutex_;
    QVariantMap values_;
    quint64 generation_ = 0;        // bumped on every change
    quint64 writtenGeneration_ = 0; // last generation on disk
    bool writeScheduled_ = false;
    // false when an unreadable file could not be moved out of the way, or may not be read at all
    bool persistent_ = true;
    std::shared_ptr<DispatchQueue> writer_;
};

} // namespace zv
