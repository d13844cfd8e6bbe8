#include "stores/TextModuleStore.h"

#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/Session.h"
#include "stores/Log.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleRules.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::detail_TextModuleStore {

// The largest snapshot file read: far beyond any library of text modules.
constexpr qint64 kMaxSnapshotBytes = qint64(1) << 30;

using Store = TextModuleStore;

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool isInteger(const QJsonValue& v) {
    return v.isDouble() && v.toDouble() == double(v.toInteger()) && std::abs(v.toDouble()) < 9.0e15;
}

QJsonValue dateValue(WallTime t) {
    return Store::dateText(t);
}

std::optional<WallTime> readDate(const QJsonValue& v) {
    return v.isString() ? Store::parseDate(v.toString()) : std::nullopt;
}

QJsonObject encodeSent(const TextModuleSentOp& sent) {
    return {{QStringLiteral("kind"), TextModuleSyncRules::toRaw(sent.kind)},
            {QStringLiteral("baseRevision"), sent.baseRevision},
            {QStringLiteral("module"), encodeTextModule(sent.module, dateValue)}};
}

std::optional<TextModuleSentOp> decodeSent(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto kind = TextModuleSyncRules::opKindFromRaw(o.value(QStringLiteral("kind")).toString());
    const QJsonValue base = o.value(QStringLiteral("baseRevision"));
    const auto module = decodeTextModule(o.value(QStringLiteral("module")), readDate);
    if (!kind || !isInteger(base) || !module)
        return std::nullopt;
    return TextModuleSentOp{*kind, int(base.toInteger()), *module};
}

// A flat array alternating upper-case id text and value.
template <class V, class F> QJsonArray encodeIdMap(const std::map<QUuid, V>& map, F encode) {
    QJsonArray out;
    for (const auto& [id, value] : map) {
        out.append(idText(id));
        out.append(encode(value));
    }
    return out;
}

// An array of id, value pairs. An entry whose id or value does not read is counted in `dropped`
// and left out; none when the array itself is not one.
template <class V, class F>
std::optional<std::map<QUuid, V>> decodeIdMap(const QJsonValue& value, F decode, int& dropped) {
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray a = value.toArray();
    if (a.size() % 2 != 0)
        return std::nullopt;
    std::map<QUuid, V> out;
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    for (qsizetype i = 0; i < a.size(); i += 2) {
        std::optional<V> v;
        if (a[i].isString() && uuid.match(a[i].toString()).hasMatch())
            v = decode(a[i + 1]);
        if (!v) {
            ++dropped;
            continue;
        }
        out[QUuid::fromString(a[i].toString())] = std::move(*v);
    }
    return out;
}

// Moves `from` to `to` unless something already stands at `to`.
bool moveNoReplace(const QString& from, const QString& to) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

bool existsNoFollow(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace zv::detail_TextModuleStore

namespace zv {

QString TextModuleStore::dateText(WallTime time) {
    using namespace detail_TextModuleStore;
    const qint64 seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<WallTime> TextModuleStore::parseDate(const QString& text) {
    using namespace detail_TextModuleStore;
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return WallTime(std::chrono::seconds(parsed.toSecsSinceEpoch()));
}

QByteArray TextModuleStore::encodeSnapshot(const Snapshot& s) {
    using namespace detail_TextModuleStore;
    QJsonArray confirmed;
    for (const TextModule& m : s.confirmed)
        confirmed.append(encodeTextModule(m, dateValue));
    QJsonObject o{
        {QStringLiteral("owner"), s.owner},
        {QStringLiteral("confirmed"), confirmed},
        {QStringLiteral("pending"),
         encodeIdMap(s.pending,
                     [](const Pending& p) {
                         QJsonObject o = encodeSent({p.kind, p.baseRevision, p.module});
                         if (p.sent)
                             o.insert(QStringLiteral("sent"), encodeSent(*p.sent));
                         return o;
                     })},
        {QStringLiteral("conflicts"),
         encodeIdMap(s.conflicts,
                     [](const Conflict& c) {
                         return QJsonObject{{QStringLiteral("reason"), TextModuleSyncRules::toRaw(c.reason)},
                                            {QStringLiteral("local"), encodeTextModule(c.local, dateValue)}};
                     })},
        {QStringLiteral("lastUsed"), encodeIdMap(s.lastUsed, [](WallTime t) { return dateValue(t); })},
    };
    if (s.libraryRevision)
        o.insert(QStringLiteral("libraryRevision"), *s.libraryRevision);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<TextModuleStore::Snapshot> TextModuleStore::decodeSnapshot(const QByteArray& bytes) {
    auto read = decodeReadableSnapshot(bytes);
    if (!read || read->dropped > 0)
        return std::nullopt;
    return std::move(read->snapshot);
}

std::optional<TextModuleStore::ReadableSnapshot>
TextModuleStore::decodeReadableSnapshot(const QByteArray& bytes) {
    using namespace detail_TextModuleStore;
    int dropped = 0;
    const auto parsed = json::parseObject(bytes);
    if (!parsed)
        return std::nullopt;
    const QJsonObject& o = *parsed;
    Snapshot s;
    const QJsonValue owner = o.value(QStringLiteral("owner"));
    if (!isInteger(owner))
        return std::nullopt;
    s.owner = owner.toInteger();
    if (o.contains(QStringLiteral("libraryRevision"))) {
        const QJsonValue revision = o.value(QStringLiteral("libraryRevision"));
        if (!isInteger(revision))
            return std::nullopt;
        s.libraryRevision = revision.toInteger();
    }
    const QJsonValue confirmed = o.value(QStringLiteral("confirmed"));
    if (!confirmed.isArray())
        return std::nullopt;
    for (const QJsonValue& m : confirmed.toArray()) {
        auto module = decodeTextModule(m, readDate);
        if (!module) {
            ++dropped;
            continue;
        }
        s.confirmed.append(*module);
    }
    auto pending = decodeIdMap<Pending>(
        o.value(QStringLiteral("pending")),
        [](const QJsonValue& v) -> std::optional<Pending> {
            const auto own = decodeSent(v);
            if (!own)
                return std::nullopt;
            Pending p{own->kind, own->baseRevision, own->module, std::nullopt};
            const QJsonValue sent = v.toObject().value(QStringLiteral("sent"));
            if (auto op = decodeSent(sent))
                p.sent = op;
            else if (auto module = decodeTextModule(sent, readDate))
                p.sent = Sent{p.kind, p.baseRevision, *module};
            return p;
        },
        dropped);
    auto conflicts = decodeIdMap<Conflict>(
        o.value(QStringLiteral("conflicts")),
        [](const QJsonValue& v) -> std::optional<Conflict> {
            const QJsonObject c = v.toObject();
            const auto reason =
                TextModuleSyncRules::conflictReasonFromRaw(c.value(QStringLiteral("reason")).toString());
            const auto local = decodeTextModule(c.value(QStringLiteral("local")), readDate);
            if (!v.isObject() || !reason || !local)
                return std::nullopt;
            return Conflict{*reason, *local};
        },
        dropped);
    auto lastUsed = decodeIdMap<WallTime>(o.value(QStringLiteral("lastUsed")), readDate, dropped);
    if (!pending || !conflicts || !lastUsed)
        return std::nullopt;
    s.pending = std::move(*pending);
    s.conflicts = std::move(*conflicts);
    s.lastUsed = std::move(*lastUsed);
    return ReadableSnapshot{std::move(s), dropped};
}

TextModuleStore::TextModuleStore(Setup setup) : setup_(std::move(setup)) {}

TextModuleStore::~TextModuleStore() {
    if (authObserver_)
        NotificationCenter::defaultCenter().removeObserver(authObserver_);
    for (const auto& c : connections_)
        disconnect(c);
}

void TextModuleStore::configure(SettingsStore*, SessionStore* session) {
    using namespace detail_TextModuleStore;
    if (session_ || !session)
        return;
    session_ = session;
    processPendingWipes();
    lastToken_ = session->session() ? std::optional(session->session()->token) : std::nullopt;
    sessionChanged(session->session());
    connections_.push_back(connect(session, &SessionStore::sessionChanged, this, [this] {
        if (!session_)
            return;
        const auto now = session_->session();
        const std::optional<QString> token = now ? std::optional(now->token) : std::nullopt;
        if (token == lastToken_)
            return;
        lastToken_ = token;
        sessionChanged(now);
    }));
    if (!authObserver_)
        authObserver_ = NotificationCenter::defaultCenter().addObserver(
            SettingsStore::authDidClearNotification, this, [this](const QVariantMap& info) {
                handleAuthClear(info.value(QStringLiteral("reason")).toString());
            });
}

QList<TextModule> TextModuleStore::enabledModules() const {
    QList<TextModule> out;
    for (const TextModule& m : modules_)
        if (m.isEnabled)
            out.append(m);
    return out;
}

std::optional<WallTime> TextModuleStore::lastUsed(const QUuid& id) const {
    const auto it = lastUsed_.find(id);
    return it == lastUsed_.end() ? std::nullopt : std::optional(it->second);
}

void TextModuleStore::recordUse(const QUuid& id, WallTime when) {
    lastUsed_[id] = when;
    saveSnapshot();
}

std::optional<QString> TextModuleStore::snapshotURL(qint64 owner) const {
    using namespace detail_TextModuleStore;
    if (setup_.directory.isEmpty())
        return std::nullopt;
    return setup_.directory + QStringLiteral("/text-modules-") + QString::number(owner) +
           QStringLiteral(".json");
}

void TextModuleStore::setConflicts(std::map<QUuid, Conflict> conflicts) {
    if (conflicts_ == conflicts)
        return;
    conflicts_ = std::move(conflicts);
    Q_EMIT conflictsChanged();
}

void TextModuleStore::setSyncError(const std::optional<QString>& text) {
    if (syncError_ == text)
        return;
    syncError_ = text;
    Q_EMIT syncErrorChanged();
}

void TextModuleStore::setLoaded(bool loaded) {
    if (isLoaded_ == loaded)
        return;
    isLoaded_ = loaded;
    Q_EMIT isLoadedChanged();
}

void TextModuleStore::activate(qint64 owner) {
    owner_ = owner;
    lastOwner_ = owner;
    migrateLegacySnapshot();
    setLoaded(loadSnapshot(owner));
    rebuildModules();
    refreshLibrary();
}

void TextModuleStore::clearState() {
    confirmed_.clear();
    pending_.clear();
    lastUsed_.clear();
    libraryRevision_.reset();
    owner_.reset();
    setLoaded(false);
    setSyncError(std::nullopt);
    setConflicts({});
    if (!modules_.isEmpty()) {
        modules_.clear();
        Q_EMIT modulesChanged();
    }
}

void TextModuleStore::sessionChanged(const std::optional<Session>& session) {
    ++generation_;
    isSyncing_ = false;
    isRefreshing_ = false;
    cancelSyncTimers();
    clearState();
    if (session)
        activate(session->profile.id);
}

void TextModuleStore::handleAuthClear(const QString& reason) {
    if (reason == QLatin1String("accountDeleted"))
        wipeDeletedAccount();
}

void TextModuleStore::wipeDeletedAccount() {
    using namespace detail_TextModuleStore;
    ++generation_;
    clearState();
    std::optional<qint64> account = session_ ? session_->deletedAccountID() : std::nullopt;
    if (!account)
        account = lastOwner_;
    if (!account)
        return;
    const auto path = snapshotURL(*account);
    if (!path || !existsNoFollow(*path))
        return;
    if (::unlink(QFile::encodeName(*path).constData()) != 0) {
        QStringList list = setup_.defaults->stringListValue(kWipePendingKey).value_or(QStringList{});
        list.append(*path);
        setup_.defaults->set(kWipePendingKey, list);
    }
}

bool TextModuleStore::isOwnSnapshotPath(const QString& path) const {
    using namespace detail_TextModuleStore;
    static const QRegularExpression name(QStringLiteral("^text-modules-(\\d+)\\.json$"));
    if (setup_.directory.isEmpty())
        return false;
    const QFileInfo info(path);
    const auto m = name.match(info.fileName());
    if (!m.hasMatch() || info.isSymLink())
        return false;
    bool ok = false;
    const qint64 owner = m.captured(1).toLongLong(&ok);
    if (!ok || snapshotURL(owner) != path)
        return false;
    // The parent folder, resolved, is the store's own folder, resolved.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(setup_.directory).canonicalFilePath();
}

void TextModuleStore::processPendingWipes() {
    using namespace detail_TextModuleStore;
    const auto list = setup_.defaults->stringListValue(kWipePendingKey);
    if (!list || list->isEmpty())
        return;
    QStringList remaining;
    for (const QString& path : *list) {
        // Only a snapshot file of this store is ever removed; any other entry is dropped.
        if (!isOwnSnapshotPath(path))
            continue;
        if (existsNoFollow(path) && ::unlink(QFile::encodeName(path).constData()) != 0)
            remaining.append(path);
    }
    if (remaining.isEmpty())
        setup_.defaults->remove(kWipePendingKey);
    else
        setup_.defaults->set(kWipePendingKey, remaining);
}

QString TextModuleStore::asideName(const QString& path) {
    QString stamp = dateText(Scheduler::current().wallNow());
    stamp.replace(u':', u'-');
    QString base = path;
    if (base.endsWith(QStringLiteral(".json")))
        base.chop(5);
    return base + QStringLiteral(".corrupt-") + stamp + QStringLiteral(".json");
}

bool TextModuleStore::setAsideUnreadable(const QString& path) {
    using namespace detail_TextModuleStore;
    if (!moveNoReplace(path, asideName(path))) {
        qCWarning(lcTextModuleStore) << "Textbausteine: Ablage unlesbar, nicht beiseitezulegen";
        return false;
    }
    qCWarning(lcTextModuleStore) << "Textbausteine: Ablage unlesbar, beiseitegelegt";
    return true;
}

void TextModuleStore::keepUnreadableCopy(const QString& path, const QByteArray& bytes) {
    using namespace detail_TextModuleStore;
    const QString copy = asideName(path);
    if (existsNoFollow(copy) || !writeFileAtomically(copy, bytes))
        qCWarning(lcTextModuleStore) << "Textbausteine: Kopie der Ablage nicht schreibbar";
    else
        qCWarning(lcTextModuleStore) << "Textbausteine: Ablage teilweise unlesbar, Kopie beiseitegelegt";
}

void TextModuleStore::migrateLegacySnapshot() {
    using namespace detail_TextModuleStore;
    if (setup_.directory.isEmpty())
        return;
    const QString legacy = setup_.directory + u'/' + kLegacyFileName;
    const auto bytes = readRegularFile(legacy, kMaxSnapshotBytes);
    if (!bytes)
        return;
    const auto snapshot = decodeSnapshot(*bytes);
    if (!snapshot) {
        setAsideUnreadable(legacy);
        return;
    }
    const auto target = snapshotURL(snapshot->owner);
    if (!target)
        return;
    if (existsNoFollow(*target))
        setAsideUnreadable(legacy);
    else
        moveNoReplace(legacy, *target);
}

bool TextModuleStore::loadSnapshot(qint64 owner) {
    untouchableSnapshot_.reset();
    const auto path = snapshotURL(owner);
    if (!path)
        return false;
    const auto bytes = readRegularFile(*path, detail_TextModuleStore::kMaxSnapshotBytes);
    if (!bytes && bytes.error() == FileError::NotFound)
        return false;
    // A file that is there but does not read (a link, a folder, one this user may not read) or
    // does not decode holds what this store does not know: it goes aside as it is before a new
    // file is written, and while it cannot be moved nothing is written over it.
    const auto read = bytes ? decodeReadableSnapshot(*bytes) : std::nullopt;
    if (!read || read->snapshot.owner != owner) {
        if (!setAsideUnreadable(*path))
            untouchableSnapshot_ = *path;
        return false;
    }
    const Snapshot* snapshot = &read->snapshot;
    if (read->dropped > 0) {
        // Entries that do not read cost only themselves; the rest, pending edits first, stays. The
        // file as it was is kept beside it before the next save replaces it.
        keepUnreadableCopy(*path, *bytes);
        qCWarning(lcTextModuleStore).noquote()
            << QStringLiteral("Textbausteine: %1 unlesbare Einträge verworfen, lesbare bleiben")
                   .arg(read->dropped);
    }
    confirmed_.clear();
    for (const TextModule& m : snapshot->confirmed)
        confirmed_[m.id] = m;
    pending_ = snapshot->pending;
    setConflicts(snapshot->conflicts);
    lastUsed_ = snapshot->lastUsed;
    // A library with modules left out is not the library of its revision: the next fetch asks for
    // the whole of it, so what the service still holds comes back.
    libraryRevision_ = read->dropped > 0 ? std::nullopt : snapshot->libraryRevision;
    return true;
}

bool TextModuleStore::saveSnapshot() {
    if (!owner_)
        return false;
    const auto path = snapshotURL(*owner_);
    if (!path)
        return false;
    if (untouchableSnapshot_ == *path) {
        qCWarning(lcTextModuleStore) << "Textbausteine: Ablage nicht schreibbar";
        return false;
    }
    Snapshot s{*owner_, libraryRevision_, {}, pending_, conflicts_, lastUsed_};
    for (const auto& [id, m] : confirmed_)
        s.confirmed.append(m);
    if (!writeFileAtomically(*path, encodeSnapshot(s))) {
        qCWarning(lcTextModuleStore) << "Textbausteine: Ablage nicht schreibbar";
        return false;
    }
    return true;
}

void TextModuleStore::rebuildModules() {
    std::map<QUuid, TextModule> visible = confirmed_;
    for (const auto& [id, p] : pending_) {
        if (p.kind == TextModuleSyncRules::OpKind::remove)
            visible.erase(id);
        else
            visible[id] = p.module;
    }
    QList<TextModule> list;
    for (auto& [id, m] : visible)
        list.append(std::move(m));
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const TextModule& a, const TextModule& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    if (list != modules_) {
        modules_ = std::move(list);
        Q_EMIT modulesChanged();
    }
}

} // namespace zv
