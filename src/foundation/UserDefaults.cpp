#include "foundation/UserDefaults.h"

#include "base/Uuid.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/StoredDate.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QPointer>
#include <QtEndian>

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace zv {

namespace detail_UserDefaults {
constexpr quint32 kMagic = 0x5A564446; // "ZVDF"
constexpr quint32 kFormat = 1;
// Far above what settings need; a larger file is not ours and would only cost memory.
constexpr qint64 kMaxFileBytes = qint64(32) << 20;
// Values nest no deeper than this, both when set and when read back.
constexpr int kMaxDepth = 64;
constexpr quint32 kNullLength = 0xFFFFFFFF;
// Dates are stored within the years 1 to 9999 (Julian day numbers of 0001-01-01 and 9999-12-31),
// far inside what Qt's date arithmetic handles without overflow.
constexpr qint64 kFirstJulianDay = 1721426;
constexpr qint64 kLastJulianDay = 5373484;

bool storableDate(const QDateTime& dt) {
    const qint64 day = dt.date().toJulianDay();
    return dt.isValid() && day >= kFirstJulianDay && day <= kLastJulianDay;
}

// Reads the file written by QDataStream (version 6.4, big-endian) for the stored kinds only.
// Every length is checked against the bytes that are left before anything is allocated, and the
// nesting is bounded, so a damaged or hostile file costs at most a few times its own size and
// never reaches Qt's generic variant loader (which constructs any registered type it is named).
// A value whose bytes are all there but whose content the writer never produces (a date outside
// the stored years) is read past and marked unreadable, so the entries after it still read.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size()) {}

    bool atEnd() const { return p_ == end_; }
    // True once a value since the last call was read past as unreadable; clears the mark.
    bool takeUnreadable() { return std::exchange(unreadable_, false); }

    bool u32(quint32& v) {
        if (left() < 4)
            return false;
        v = qFromBigEndian<quint32>(p_);
        p_ += 4;
        return true;
    }
    bool u64(quint64& v) {
        if (left() < 8)
            return false;
        v = qFromBigEndian<quint64>(p_);
        p_ += 8;
        return true;
    }
    bool u8(quint8& v) {
        if (left() < 1)
            return false;
        v = quint8(*p_++);
        return true;
    }

    bool string(QString& out) {
        quint32 n = 0;
        if (!u32(n))
            return false;
        if (n == kNullLength) {
            out = QString();
            return true;
        }
        if (n % 2 != 0 || n > left())
            return false;
        out.resize(qsizetype(n / 2));
        char16_t* dst = reinterpret_cast<char16_t*>(out.data());
        for (quint32 i = 0; i < n / 2; ++i)
            dst[i] = qFromBigEndian<quint16>(p_ + 2 * i);
        p_ += n;
        return true;
    }

    bool bytes(QByteArray& out) {
        quint32 n = 0;
        if (!u32(n))
            return false;
        if (n == kNullLength) {
            out = QByteArray();
            return true;
        }
        if (n > left())
            return false;
        out = QByteArray(p_, qsizetype(n));
        p_ += n;
        return true;
    }

    bool dateTime(QDateTime& out) {
        quint64 jd = 0;
        quint32 ms = 0;
        quint8 zone = 0;
        if (!u64(jd) || !u32(ms) || !u8(zone))
            return false;
        const qint64 day = qint64(jd);
        // Only what the writer produces: a valid UTC date-time within the range Qt can hold.
        if (day < kFirstJulianDay || day > kLastJulianDay || ms >= 86'400'000u || zone != quint8(Qt::UTC)) {
            unreadable_ = true;
            out = QDateTime();
            return true;
        }
        out = QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
        return out.isValid();
    }

    // The count and key of the top-level map; the entries are read one by one by the caller.
    bool mapCount(quint32& n) { return u32(n); }
    bool entry(QString& key, QVariant& value) { return string(key) && variant(value, 0); }

    bool map(QVariantMap& out, int depth) {
        quint32 n = 0;
        if (!u32(n))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QString key;
            QVariant value;
            if (!string(key) || !variant(value, depth))
                return false;
            out.insert(key, value);
        }
        return true;
    }

    bool variant(QVariant& out, int depth) {
        quint32 type = 0;
        quint8 isNull = 0;
        if (depth > kMaxDepth || !u32(type) || !u8(isNull))
            return false;
        switch (type) {
        case QMetaType::Bool: {
            quint8 b = 0;
            if (!u8(b))
                return false;
            out = QVariant(b != 0);
            return true;
        }
        case QMetaType::LongLong: {
            quint64 v = 0;
            if (!u64(v))
                return false;
            out = QVariant(qint64(v));
            return true;
        }
        case QMetaType::Double: {
            quint64 v = 0;
            if (!u64(v))
                return false;
            out = QVariant(std::bit_cast<double>(v));
            return true;
        }
        case QMetaType::QString: {
            QString v;
            if (!string(v))
                return false;
            out = QVariant(v);
            return true;
        }
        case QMetaType::QByteArray: {
            QByteArray v;
            if (!bytes(v))
                return false;
            out = QVariant(v);
            return true;
        }
        case QMetaType::QDateTime: {
            QDateTime v;
            if (!dateTime(v))
                return false;
            out = QVariant(v);
            return true;
        }
        case QMetaType::QStringList: {
            quint32 n = 0;
            if (!u32(n))
                return false;
            QStringList v;
            for (quint32 i = 0; i < n; ++i) {
                QString item;
                if (!string(item))
                    return false;
                v.push_back(item);
            }
            out = QVariant(v);
            return true;
        }
        case QMetaType::QVariantList: {
            quint32 n = 0;
            if (!u32(n))
                return false;
            QVariantList v;
            for (quint32 i = 0; i < n; ++i) {
                QVariant item;
                if (!variant(item, depth + 1))
                    return false;
                v.push_back(item);
            }
            out = QVariant(v);
            return true;
        }
        case QMetaType::QVariantMap: {
            QVariantMap v;
            if (!map(v, depth + 1))
                return false;
            out = QVariant(v);
            return true;
        }
        default:
            return false;
        }
    }

private:
    quint64 left() const { return quint64(end_ - p_); }

    const char* p_;
    const char* end_;
    bool unreadable_ = false;
};

std::optional<QVariant> normalized(const QVariant& v, int depth);
} // namespace detail_UserDefaults

UserDefaults::UserDefaults(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)),
      writer_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.defaults"))) {
    load();
}

UserDefaults::~UserDefaults() {
    flush();
}

std::optional<QVariant> UserDefaults::normalized(const QVariant& v) {
    return detail_UserDefaults::normalized(v, 0);
}

std::optional<QVariant> detail_UserDefaults::normalized(const QVariant& v, int depth) {
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return v;
    case QMetaType::Float:
        return QVariant(double(v.toFloat()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant(qint64(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(qint64(v.toULongLong()));
    case QMetaType::QStringList:
        return v;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime().toUTC();
        if (!storableDate(dt))
            return std::nullopt;
        return QVariant(dt);
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it) {
            auto n = normalized(it.value(), depth + 1);
            if (!n)
                return std::nullopt;
            out.insert(it.key(), *n);
        }
        return QVariant(out);
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& item : v.toList()) {
            auto n = normalized(item, depth + 1);
            if (!n)
                return std::nullopt;
            out.push_back(*n);
        }
        return QVariant(out);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariantMap> UserDefaults::decode(const QByteArray& bytes) {
    auto read = decodeReadable(bytes);
    if (!read || !read->whole())
        return std::nullopt;
    return std::move(read->values);
}

std::optional<UserDefaults::Readable> UserDefaults::decodeReadable(const QByteArray& bytes) {
    using namespace detail_UserDefaults;
    Reader in(bytes);
    quint32 magic = 0, format = 0, count = 0;
    if (!in.u32(magic) || magic != kMagic || !in.u32(format) || format != kFormat || !in.mapCount(count))
        return std::nullopt;
    Readable read;
    // A key the file holds twice (the writer never does) keeps its last readable copy; it is
    // dropped only when no copy reads.
    QStringList unreadable;
    const auto finish = [&] {
        for (const QString& key : std::as_const(unreadable)) {
            if (read.values.contains(key))
                read.duplicatesDropped.push_back(key);
            else
                read.dropped.push_back(key);
        }
    };
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        if (!in.entry(key, value)) {
            finish();
            return read; // the entries before the break stand; nothing after it can be found
        }
        if (read.values.contains(key) || unreadable.contains(key))
            read.duplicated = true;
        if (in.takeUnreadable()) {
            if (!unreadable.contains(key))
                unreadable.push_back(key);
        } else {
            read.values.insert(key, value);
        }
    }
    finish();
    read.complete = in.atEnd();
    return read;
}

QByteArray UserDefaults::encode(const QVariantMap& values) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << detail_UserDefaults::kMagic << detail_UserDefaults::kFormat << values;
    return bytes;
}

void UserDefaults::load() {
    const QString name = QFileInfo(path_).fileName();
    const QByteArray native = QFile::encodeName(path_);
    auto bytes = readRegularFile(path_, detail_UserDefaults::kMaxFileBytes);
    if (!bytes && bytes.error() == FileError::NotFound)
        return;
    if (!bytes && bytes.error() != FileError::TooLarge) {
        // Not damage but a file that may not or cannot be read (no permission, another owner, a
        // link in its place): it stays where it is, and nothing is written over it in this run.
        struct stat st {};
        const bool present = ::lstat(native.constData(), &st) == 0;
        const bool link = present && S_ISLNK(st.st_mode);
        if (link || (present && S_ISREG(st.st_mode))) {
            {
                std::lock_guard lock(mutex_);
                persistent_ = false;
            }
            const QString why = link ? QStringLiteral("ist eine symbolische Verknüpfung")
                                     : QStringLiteral("nicht lesbar (%1)").arg(describe(bytes.error()));
            qCWarning(lcDefaults).noquote()
                << QStringLiteral("Einstellungsdatei %1; sie bleibt, wie sie ist, Änderungen bleiben "
                                  "ungespeichert:")
                       .arg(why)
                << name;
            return;
        }
    }
    std::optional<Readable> read;
    if (bytes)
        read = decodeReadable(*bytes);
    if (read && read->whole()) {
        std::lock_guard lock(mutex_);
        values_ = std::move(read->values);
        return;
    }
    // Unreadable in whole or in part: keep the file for whoever wants to look at it and go on with
    // what could be read (nothing when the file is not ours). The first write would otherwise
    // replace it; when it cannot be moved, nothing is written at all.
    for (const QString& key : read ? read->dropped : QStringList())
        qCWarning(lcDefaults).noquote() << "Einstellung unlesbar, verworfen:" << key;
    for (const QString& key : read ? read->duplicatesDropped : QStringList())
        qCWarning(lcDefaults).noquote()
            << "Einstellung doppelt, unlesbare Kopie verworfen, lesbare bleibt:" << key;
    if (read && read->duplicated)
        qCWarning(lcDefaults).noquote()
            << "Einstellungsdatei enthält doppelte Schlüssel, der letzte lesbare gilt:" << name;
    if (read && !read->complete)
        qCWarning(lcDefaults).noquote()
            << "Einstellungsdatei ab Eintrag" << read->values.size() + 1 << "unlesbar:" << name;
    QVariantMap kept = read ? std::move(read->values) : QVariantMap();
    const bool keepsAny = !kept.isEmpty();
    const QString aside = path_ + QStringLiteral(".unreadable-") + QString::fromStdString(makeUuidText());
    const bool moved = ::rename(native.constData(), QFile::encodeName(aside).constData()) == 0;
    const int error = errno;
    {
        std::lock_guard lock(mutex_);
        values_ = std::move(kept);
        persistent_ = moved;
        if (moved && keepsAny)
            ++generation_; // the readable part goes back under the file's own name at once
    }
    if (moved && keepsAny) {
        qCWarning(lcDefaults).noquote()
            << "Einstellungsdatei teilweise unlesbar, beiseitegelegt als" << QFileInfo(aside).fileName()
            << "- lesbare Einträge bleiben:" << name;
        scheduleWrite();
        return;
    }
    if (moved) {
        qCWarning(lcDefaults).noquote() << "Einstellungsdatei unlesbar, beiseitegelegt als"
                                        << QFileInfo(aside).fileName() << "- beginne leer:" << name;
        return;
    }
    qCWarning(lcDefaults).noquote() << "Einstellungsdatei unlesbar und nicht beiseitezulegen, "
                                       "Änderungen bleiben ungespeichert:"
                                    << name << error;
}

template <class T> std::optional<T> typed(const QVariant& v, QMetaType::Type type) {
    if (v.typeId() != type)
        return std::nullopt;
    return v.value<T>();
}

QVariant UserDefaults::value(const QString& key) const {
    std::lock_guard lock(mutex_);
    return values_.value(key);
}

bool UserDefaults::contains(const QString& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

QStringList UserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    return values_.keys();
}

std::optional<bool> UserDefaults::boolValue(const QString& k) const {
    return typed<bool>(value(k), QMetaType::Bool);
}
std::optional<qint64> UserDefaults::integerValue(const QString& k) const {
    return typed<qint64>(value(k), QMetaType::LongLong);
}
std::optional<double> UserDefaults::doubleValue(const QString& k) const {
    return typed<double>(value(k), QMetaType::Double);
}
std::optional<QString> UserDefaults::stringValue(const QString& k) const {
    return typed<QString>(value(k), QMetaType::QString);
}
std::optional<QByteArray> UserDefaults::dataValue(const QString& k) const {
    return typed<QByteArray>(value(k), QMetaType::QByteArray);
}
std::optional<QDateTime> UserDefaults::dateValue(const QString& k) const {
    return typed<QDateTime>(value(k), QMetaType::QDateTime);
}
std::optional<WallTime> UserDefaults::timeValue(const QString& k) const {
    const auto date = dateValue(k);
    if (!date)
        return std::nullopt;
    return wallTimeFromDateTime(*date);
}
std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString& k) const {
    return typed<QVariantMap>(value(k), QMetaType::QVariantMap);
}
std::optional<QVariantList> UserDefaults::arrayValue(const QString& k) const {
    const QVariant v = value(k);
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const QString& s : v.toStringList())
            out.push_back(s);
        return out;
    }
    return typed<QVariantList>(v, QMetaType::QVariantList);
}
std::optional<QStringList> UserDefaults::stringListValue(const QString& k) const {
    const QVariant v = value(k);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        out.push_back(item.toString());
    }
    return out;
}

bool UserDefaults::set(const QString& key, const QVariant& v) {
    const auto n = normalized(v);
    if (!n) {
        qCWarning(lcDefaults).noquote() << "Wert nicht speicherbar für" << key << v.typeName();
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        values_.insert(key, *n);
        ++generation_;
    }
    scheduleWrite();
    notify(key);
    return true;
}

void UserDefaults::remove(const QString& key) {
    {
        std::lock_guard lock(mutex_);
        if (values_.remove(key) == 0)
            return;
        ++generation_;
    }
    scheduleWrite();
    notify(key);
}

void UserDefaults::notify(const QString& key) {
    auto& main = MainQueue::instance();
    if (main.isCurrent()) {
        Q_EMIT valueChanged(key);
        return;
    }
    QPointer<UserDefaults> self(this);
    main.post([self, key] {
        if (self)
            Q_EMIT self->valueChanged(key);
    });
}

void UserDefaults::scheduleWrite() {
    {
        std::lock_guard lock(mutex_);
        if (writeScheduled_)
            return;
        writeScheduled_ = true;
    }
    // The write job holds the defaults weakly through a copy of what to write, never `this`
    // beyond the destructor: the destructor flushes first.
    writer_->post([this] { writeNow(); });
}

void UserDefaults::writeNow() {
    QVariantMap snapshot;
    quint64 generation = 0;
    {
        std::lock_guard lock(mutex_);
        writeScheduled_ = false;
        if (generation_ == writtenGeneration_ || !persistent_)
            return;
        snapshot = values_;
        generation = generation_;
    }
    const QByteArray bytes = encode(snapshot);
    makePrivateDirectory(QFileInfo(path_).absolutePath());
    if (auto r = writeFileAtomically(path_, bytes); !r) {
        qCWarning(lcDefaults).noquote() << "Einstellungen nicht gespeichert:" << describe(r.error());
        return;
    }
    std::lock_guard lock(mutex_);
    writtenGeneration_ = std::max(writtenGeneration_, generation);
}

void UserDefaults::flush() {
    if (writer_->isCurrent()) {
        writeNow();
        return;
    }
    // After the queues were shut down at exit the write happens here, so nothing set is lost.
    if (!writer_->sync([this] { writeNow(); }))
        writeNow();
}

} // namespace zv
