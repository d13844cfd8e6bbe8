#include "foundation/UserDefaults.h"

#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QPointer>

namespace zv {

namespace detail_UserDefaults {
constexpr quint32 kMagic = 0x5A564446; // "ZVDF"
constexpr quint32 kFormat = 1;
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
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return QVariant(dt.toUTC());
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it) {
            auto n = normalized(it.value());
            if (!n)
                return std::nullopt;
            out.insert(it.key(), *n);
        }
        return QVariant(out);
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& item : v.toList()) {
            auto n = normalized(item);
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

void UserDefaults::load() {
    auto bytes = readFileNoFollow(path_);
    if (!bytes) {
        if (bytes.error() != FileError::NotFound)
            qCWarning(lcDefaults).noquote()
                << "Einstellungsdatei nicht lesbar:" << QFileInfo(path_).fileName();
        return;
    }
    QDataStream in(*bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, format = 0;
    QVariantMap map;
    in >> magic >> format >> map;
    if (in.status() != QDataStream::Ok || magic != detail_UserDefaults::kMagic ||
        format != detail_UserDefaults::kFormat) {
        qCWarning(lcDefaults).noquote()
            << "Einstellungsdatei beschädigt, beginne leer:" << QFileInfo(path_).fileName();
        return;
    }
    std::lock_guard lock(mutex_);
    values_ = std::move(map);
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
        if (generation_ == writtenGeneration_)
            return;
        snapshot = values_;
        generation = generation_;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << detail_UserDefaults::kMagic << detail_UserDefaults::kFormat << snapshot;
    }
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
