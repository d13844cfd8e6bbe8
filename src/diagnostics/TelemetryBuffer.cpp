#include "diagnostics/TelemetryBuffer.h"

#include "diagnostics/Log.h"
#include "diagnostics/StoreFailureReport.h"
#include "diagnostics/TelemetryDefaults.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "persistence/SqliteDatabase.h"

#include <QFile>

#include <cmath>

namespace zv {

namespace detail_TelemetryBuffer {

const char* const kCreateEv =
    "CREATE TABLE IF NOT EXISTS ev (\n"
    "    id   INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    seq  INTEGER NOT NULL,\n"
    "    ts   INTEGER NOT NULL,\n"
    "    cat  INTEGER NOT NULL,\n"
    "    code INTEGER NOT NULL,\n"
    "    f    TEXT NOT NULL,\n"
    "    av   TEXT NOT NULL, bld TEXT NOT NULL, os TEXT NOT NULL, hw TEXT NOT NULL, iid "
    "TEXT NOT NULL,\n"
    "    uid  TEXT, lang TEXT, modl TEXT, mode TEXT, tcat TEXT\n"
    ");";
const char* const kCreateMeta = "CREATE TABLE IF NOT EXISTS meta (k TEXT PRIMARY KEY, v INTEGER NOT NULL);";
const char* const kCreateCnt =
    "CREATE TABLE IF NOT EXISTS cnt (\n"
    "    day  INTEGER NOT NULL,   -- UTC-Tages-Epoch (ms/86400000)\n"
    "    ver  TEXT NOT NULL,      -- Marketing-App-Version\n"
    "    name TEXT NOT NULL,      -- stabiler Zähler-Slug (TelemetryCounter.rawValue)\n"
    "    n    INTEGER NOT NULL,\n"
    "    PRIMARY KEY (day, ver, name)\n"
    ");";
const char* const kCreateCfg =
    "CREATE TABLE IF NOT EXISTS cfg (id INTEGER PRIMARY KEY AUTOINCREMENT, fp TEXT NOT NULL, "
    "ts INTEGER NOT NULL, body TEXT NOT NULL);";
const char* const kMetaRead = "SELECT v FROM meta WHERE k=?;";
const char* const kMetaWrite = "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=?;";
const char* const kMetaAdd = "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=v+?;";
const char* const kInsertEvent =
    "INSERT INTO ev (seq,ts,cat,code,f,av,bld,os,hw,iid,uid,lang,modl,mode,tcat)\n"
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
const char* const kEventBytes =
    "SELECT COALESCE(SUM(length(CAST(f AS BLOB)) + length(CAST(av AS BLOB)) + length(CAST(bld AS BLOB))\n"
    "    + length(CAST(os AS BLOB)) + length(CAST(hw AS BLOB)) + length(CAST(iid AS BLOB))\n"
    "    + COALESCE(length(CAST(uid AS BLOB)), 0) + COALESCE(length(CAST(lang AS BLOB)), 0)\n"
    "    + COALESCE(length(CAST(modl AS BLOB)), 0) + COALESCE(length(CAST(mode AS BLOB)), 0)\n"
    "    + COALESCE(length(CAST(tcat AS BLOB)), 0) + 64), 0) FROM ev;";

QString sql(const char* text) {
    return QString::fromUtf8(text);
}

// Reads an unsigned 64-bit hexadecimal number; anything malformed (or too large) reads as 0.
std::uint64_t parseFingerprint(const QString& text) {
    QStringView v(text);
    if (v.startsWith(QLatin1Char('+')))
        v = v.mid(1);
    if (v.isEmpty())
        return 0;
    std::uint64_t value = 0;
    for (const QChar c : v) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return 0;
        if (value > (UINT64_MAX >> 4))
            return 0;
        value = (value << 4) | std::uint64_t(digit);
    }
    return value;
}

} // namespace detail_TelemetryBuffer

using detail_TelemetryBuffer::sql;

std::int64_t TelemetryBuffer::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               Scheduler::current().wallNow().time_since_epoch())
        .count();
}

std::shared_ptr<TelemetryBuffer> TelemetryBuffer::sharedPointer() {
    return SharedPointerInstance<TelemetryBuffer>::get();
}

std::shared_ptr<TelemetryBuffer> TelemetryBuffer::create(Config config, StoreFailureReport& selfFailure) {
    std::shared_ptr<TelemetryBuffer> buffer(new TelemetryBuffer(std::move(config), selfFailure));
    std::weak_ptr<TelemetryBuffer> weak = buffer;
    buffer->queue_->async([weak] {
        if (auto self = weak.lock())
            self->open();
    });
    return buffer;
}

TelemetryBuffer::TelemetryBuffer(Config config, StoreFailureReport& selfFailure)
    : config_(std::move(config)), selfFailure_(selfFailure),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.telemetry"))) {
    if (!config_.defaults)
        config_.defaults = telemetryDefaults();
    if (config_.appVersion.isEmpty())
        config_.appVersion = TelemetryFixedValues::process().appVersion;
}

TelemetryBuffer::~TelemetryBuffer() = default;

void TelemetryBuffer::open() {
    const QString path =
        (config_.path ? *config_.path : ZVDiag::defaultFolder() + QStringLiteral("/dq.sqlite"));
    if (!path.isEmpty()) {
        SqliteOpenOptions options;
        options.setup = {QStringLiteral("PRAGMA journal_mode=WAL;"), sql(detail_TelemetryBuffer::kCreateEv),
                         sql(detail_TelemetryBuffer::kCreateMeta), sql(detail_TelemetryBuffer::kCreateCnt),
                         sql(detail_TelemetryBuffer::kCreateCfg)};
        // Everything here is waiting to be sent and may be lost: a damaged file is replaced rather
        // than leaving telemetry without storage for good.
        options.repairDamaged = true;
        auto opened = SqliteDatabase::open(path, std::move(options));
        if (opened) {
            db_ = std::make_unique<SqliteDatabase>(std::move(*opened));
            return;
        }
    }
    qCWarning(lcTelemetry) << "Telemetrie-Puffer konnte nicht geöffnet werden.";
    db_.reset();
    setSelfFailPending(true);
}

void TelemetryBuffer::setSelfFailPending(bool pending) {
    config_.defaults->setBool(QLatin1String(kSelfFailKey), pending);
}

std::int64_t TelemetryBuffer::metaValue(const QString& key) {
    if (!db_)
        return 0;
    auto stmt = db_->prepare(sql(detail_TelemetryBuffer::kMetaRead));
    if (!stmt) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
        return 0;
    }
    stmt->bind(1, key);
    return stmt->step() == 100 /* SQLITE_ROW */ ? stmt->columnInt64(0) : 0;
}

bool TelemetryBuffer::metaWrite(const QString& key, std::int64_t value) {
    auto stmt = db_ ? db_->prepare(sql(detail_TelemetryBuffer::kMetaWrite))
                    : std::expected<SqliteStatement, SqliteError>(
                          std::unexpected(SqliteError{21, QStringLiteral("no database")}));
    if (!stmt) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
        return false;
    }
    stmt->bind(1, key).bind(2, value).bind(3, value);
    return stmt->stepDone();
}

bool TelemetryBuffer::metaAdd(const QString& key, std::int64_t delta) {
    if (!db_)
        return false;
    auto stmt = db_->prepare(sql(detail_TelemetryBuffer::kMetaAdd));
    if (!stmt) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
        return false;
    }
    stmt->bind(1, key).bind(2, delta).bind(3, delta);
    return stmt->stepDone();
}

void TelemetryBuffer::insertEvent(std::int64_t ts, int cat, int code, QString fields,
                                  TelemetryEnvelope envelope, std::function<void()> committed,
                                  std::function<void()> dropped) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, ts, cat, code, fields = std::move(fields), envelope = std::move(envelope),
                   committed = std::move(committed), dropped = std::move(dropped)] {
        auto self = weak.lock();
        if (!self) {
            if (dropped)
                dropped();
            return;
        }
        if (self->db_) {
            const std::int64_t seq = self->metaValue(QStringLiteral("next_seq"));
            self->metaWrite(QStringLiteral("next_seq"), seq + 1);
            auto stmt = self->db_->prepare(sql(detail_TelemetryBuffer::kInsertEvent));
            if (!stmt) {
                qCWarning(lcTelemetry).noquote()
                    << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
            } else {
                stmt->bind(1, seq)
                    .bind(2, ts)
                    .bind(3, std::int64_t(cat))
                    .bind(4, std::int64_t(code))
                    .bind(5, fields);
                stmt->bind(6, envelope.appVersion).bind(7, envelope.build).bind(8, envelope.osVersion);
                stmt->bind(9, envelope.hwModel).bind(10, envelope.installID);
                stmt->bind(11, envelope.userID).bind(12, envelope.language).bind(13, envelope.module);
                stmt->bind(14, envelope.mode).bind(15, envelope.targetCategory);
                if (stmt->stepDone()) {
                    stmt = SqliteStatement();
                    self->prune();
                    self->checkSelfFailure();
                    if (committed)
                        committed();
                    return;
                }
                qCWarning(lcTelemetry).noquote() << QStringLiteral("Telemetrie-Insert fehlgeschlagen: %1")
                                                        .arg(redacted(self->db_->errorMessage()));
            }
        }
        self->setSelfFailPending(true);
        if (dropped)
            dropped();
    });
}

void TelemetryBuffer::prune() {
    const std::int64_t cutoff = nowMs() - kMaxAgeMs;
    if (auto s = db_->prepare(QStringLiteral("DELETE FROM ev WHERE ts < ?;")))
        s->bind(1, cutoff).step();
    if (auto s = db_->prepare(QStringLiteral("DELETE FROM cnt WHERE day < ?;")))
        s->bind(1, cutoff / kDayMs).step();
    std::int64_t count = 0;
    if (auto s = db_->prepare(QStringLiteral("SELECT COUNT(*) FROM ev;")); s && s->step() == 100)
        count = s->columnInt64(0);
    std::int64_t excess = count > kMaxRows ? count - kMaxRows : 0;
    std::int64_t bytes = 0;
    if (auto s = db_->prepare(sql(detail_TelemetryBuffer::kEventBytes)); s && s->step() == 100)
        bytes = s->columnInt64(0);
    if (bytes > kMaxBytes && count > 0) {
        const auto bySize =
            std::int64_t(std::ceil(double(count) * double(bytes - kMaxBytes) / double(bytes)));
        excess = std::max(excess, bySize);
    }
    if (excess == 0)
        return;
    if (auto s = db_->prepare(
            QStringLiteral("DELETE FROM ev WHERE id IN (SELECT id FROM ev ORDER BY id ASC LIMIT ?);")))
        s->bind(1, excess).step();
    metaAdd(QStringLiteral("overflow_dropped"), excess);
    db_->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
}

void TelemetryBuffer::checkSelfFailure() {
    if (!config_.defaults->boolValue(QLatin1String(kSelfFailKey)).value_or(false))
        return;
    setSelfFailPending(false);
    selfFailure_.reportEarlierStoreFailure();
}

void TelemetryBuffer::increment(TelemetryCounter counter) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, counter] {
        auto self = weak.lock();
        if (!self || !self->db_)
            return;
        auto stmt = self->db_->prepare(QStringLiteral("INSERT INTO cnt(day,ver,name,n) VALUES(?,?,?,1) ON "
                                                      "CONFLICT(day,ver,name) DO UPDATE SET n=n+1;"));
        if (!stmt)
            return;
        stmt->bind(1, nowMs() / kDayMs).bind(2, self->config_.appVersion).bind(3, rawValue(counter)).step();
    });
}

std::vector<TelemetryBuffer::CounterRow> TelemetryBuffer::pendingCounters() {
    std::vector<CounterRow> rows;
    if (!db_)
        return rows;
    auto stmt = db_->prepare(
        QStringLiteral("SELECT day,ver,name,n FROM cnt WHERE day < ? ORDER BY day ASC LIMIT 5000;"));
    if (!stmt) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
        return rows;
    }
    stmt->bind(1, nowMs() / kDayMs);
    while (stmt->step() == 100) {
        rows.push_back(CounterRow{stmt->columnInt64(0), stmt->columnText(1).value_or(QString()),
                                  stmt->columnText(2).value_or(QString()), stmt->columnInt64(3)});
    }
    return rows;
}

void TelemetryBuffer::deleteCounters(std::vector<CounterRow> sent) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, sent = std::move(sent)] {
        auto self = weak.lock();
        if (!self || !self->db_)
            return;
        SqliteDatabase& db = *self->db_;
        // Exactly the sent counts go: a batch cut by its row limit inside a day leaves that day's
        // other rows, and a count that grew after the read keeps the difference.
        if (!db.exec(QStringLiteral("BEGIN;")))
            return;
        bool ok = false;
        if (auto s = db.prepare(QStringLiteral("UPDATE cnt SET n=n-? WHERE day=? AND ver=? AND name=?;"))) {
            ok = true;
            for (const CounterRow& row : sent) {
                ok = ok && s->bind(1, row.n).bind(2, row.day).bind(3, row.ver).bind(4, row.name).stepDone();
                s->reset();
            }
        }
        ok = ok && db.exec(QStringLiteral("DELETE FROM cnt WHERE n<=0;"));
        if (!ok || !db.exec(QStringLiteral("COMMIT;")))
            db.exec(QStringLiteral("ROLLBACK;"));
    });
}

std::vector<TelemetryBuffer::Row> TelemetryBuffer::fetchEvents(std::int64_t limit) {
    std::vector<Row> rows;
    if (!db_ || limit < INT32_MIN || limit > INT32_MAX)
        return rows;
    auto stmt =
        db_->prepare(QStringLiteral("SELECT id,seq,ts,cat,code,f,av,bld,os,hw,iid,uid,lang,modl,mode,tcat "
                                    "FROM ev ORDER BY id ASC LIMIT ?;"));
    if (!stmt) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
        return rows;
    }
    stmt->bind(1, limit);
    while (stmt->step() == 100) {
        Row r;
        r.id = stmt->columnInt64(0);
        r.seq = stmt->columnInt64(1);
        r.ts = stmt->columnInt64(2);
        r.cat = int(stmt->columnInt64(3));
        r.code = int(stmt->columnInt64(4));
        r.fields = stmt->columnText(5).value_or(QString());
        r.envelope.appVersion = stmt->columnText(6).value_or(QString());
        r.envelope.build = stmt->columnText(7).value_or(QString());
        r.envelope.osVersion = stmt->columnText(8).value_or(QString());
        r.envelope.hwModel = stmt->columnText(9).value_or(QString());
        r.envelope.installID = stmt->columnText(10).value_or(QString());
        r.envelope.userID = stmt->columnText(11);
        r.envelope.language = stmt->columnText(12);
        r.envelope.module = stmt->columnText(13);
        r.envelope.mode = stmt->columnText(14);
        r.envelope.targetCategory = stmt->columnText(15);
        rows.push_back(std::move(r));
    }
    return rows;
}

void TelemetryBuffer::deleteEvents(std::int64_t id) {
    if (!db_)
        return;
    if (auto s = db_->prepare(QStringLiteral("DELETE FROM ev WHERE id <= ?;")))
        s->bind(1, id).step();
}

void TelemetryBuffer::dropEvents(std::int64_t id) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, id] {
        auto self = weak.lock();
        if (!self || !self->db_)
            return;
        auto s = self->db_->prepare(QStringLiteral("DELETE FROM ev WHERE id <= ?;"));
        if (!s)
            return;
        if (s->bind(1, id).stepDone() && self->db_->changes() > 0)
            self->metaAdd(QStringLiteral("overflow_dropped"), self->db_->changes());
    });
}

void TelemetryBuffer::insertSettings(QString fingerprint, std::int64_t ts, QString body,
                                     std::int64_t minIntervalMs, std::function<void(bool)> completion) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, fingerprint = std::move(fingerprint), ts, body = std::move(body), minIntervalMs,
                   completion = std::move(completion)] {
        auto done = [&](bool stored) {
            if (completion)
                completion(stored);
        };
        auto self = weak.lock();
        if (!self || !self->db_)
            return done(false);
        SqliteDatabase& db = *self->db_;
        const auto fp = std::int64_t(detail_TelemetryBuffer::parseFingerprint(fingerprint));
        const std::int64_t now = nowMs();
        if (fp == self->metaValue(QStringLiteral("cfg_fp")) &&
            now - self->metaValue(QStringLiteral("cfg_at")) < minIntervalMs)
            return done(false);
        if (!db.exec(QStringLiteral("BEGIN;")))
            return done(false);
        bool ok = false;
        if (auto s = db.prepare(QStringLiteral("INSERT INTO cfg (fp, ts, body) VALUES (?,?,?);"))) {
            ok = s->bind(1, fingerprint).bind(2, ts).bind(3, body).stepDone();
        } else {
            qCWarning(lcTelemetry).noquote()
                << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(s.error().message));
        }
        ok = ok && self->metaWrite(QStringLiteral("cfg_fp"), fp);
        ok = ok && self->metaWrite(QStringLiteral("cfg_at"), now);
        ok = ok && db.exec(QStringLiteral("COMMIT;"));
        if (!ok) {
            db.exec(QStringLiteral("ROLLBACK;"));
            return done(false);
        }
        self->pruneSettings(now);
        done(true);
    });
}

void TelemetryBuffer::pruneSettings(std::int64_t now) {
    if (auto s = db_->prepare(QStringLiteral("DELETE FROM cfg WHERE ts < ?;")))
        s->bind(1, now - kMaxAgeMs).step();
    std::optional<std::int64_t> cutId;
    if (auto s = db_->prepare(
            QStringLiteral("SELECT id, length(CAST(body AS BLOB)) FROM cfg ORDER BY id DESC;"))) {
        std::int64_t sum = 0;
        while (s->step() == 100) {
            sum += s->columnInt64(1);
            if (sum > kMaxSettingsBytes) {
                cutId = s->columnInt64(0);
                break;
            }
        }
    }
    if (cutId) {
        if (auto s = db_->prepare(QStringLiteral("DELETE FROM cfg WHERE id <= ?;")))
            s->bind(1, *cutId).step();
    }
}

std::vector<TelemetryBuffer::SettingsRow> TelemetryBuffer::fetchSettings(std::int64_t limit) {
    std::vector<SettingsRow> rows;
    if (!db_)
        return rows;
    auto stmt = db_->prepare(QStringLiteral("SELECT id, body FROM cfg ORDER BY id ASC LIMIT ?;"));
    if (!stmt) {
        qCWarning(lcTelemetry).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(redacted(stmt.error().message));
        return rows;
    }
    stmt->bind(1, limit);
    while (stmt->step() == 100)
        rows.push_back(SettingsRow{stmt->columnInt64(0), stmt->columnText(1).value_or(QString())});
    return rows;
}

void TelemetryBuffer::deleteSettings(std::int64_t id) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, id] {
        auto self = weak.lock();
        if (!self || !self->db_)
            return;
        if (auto s = self->db_->prepare(QStringLiteral("DELETE FROM cfg WHERE id <= ?;")))
            s->bind(1, id).step();
    });
}

std::pair<std::int64_t, std::int64_t> TelemetryBuffer::selfStatus() {
    if (!db_)
        return {0, 0};
    return {metaValue(QStringLiteral("overflow_dropped")), metaValue(QStringLiteral("last_reject_code"))};
}

void TelemetryBuffer::acknowledgeSelfStatus(std::int64_t sentOverflow) {
    if (!db_)
        return;
    metaAdd(QStringLiteral("overflow_dropped"), -sentOverflow);
    metaWrite(QStringLiteral("last_reject_code"), 0);
}

void TelemetryBuffer::setLastRejectCode(std::int64_t status) {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    queue_->async([weak, status] {
        if (auto self = weak.lock())
            self->metaWrite(QStringLiteral("last_reject_code"), status);
    });
}

bool TelemetryBuffer::wipe() {
    std::weak_ptr<TelemetryBuffer> weak = weak_from_this();
    const auto result = queue_->sync([weak] {
        auto self = weak.lock();
        return self && self->wipeOnQueue();
    });
    return result.value_or(false);
}

bool TelemetryBuffer::wipeOnQueue() {
    // A damaged file set aside holds the same kind of rows: it goes with them.
    const QString path =
        (config_.path ? *config_.path : ZVDiag::defaultFolder() + QStringLiteral("/dq.sqlite"));
    const bool asideRemoved = path.isEmpty() || SqliteDatabase::removeSetAside(path);
    if (db_) {
        if (!db_->exec(QStringLiteral("BEGIN;")))
            return false;
        const bool ok = db_->exec(QStringLiteral("DELETE FROM ev;")) &&
                        db_->exec(QStringLiteral("DELETE FROM cnt;")) &&
                        db_->exec(QStringLiteral("DELETE FROM cfg;")) &&
                        db_->exec(QStringLiteral("DELETE FROM meta WHERE k <> 'next_seq';")) &&
                        db_->exec(QStringLiteral("COMMIT;"));
        if (!ok)
            db_->exec(QStringLiteral("ROLLBACK;"));
        return ok && asideRemoved;
    }
    if (path.isEmpty())
        return false;
    bool ok = asideRemoved;
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFile::exists(file) && !QFile::remove(file))
            ok = false;
    }
    return ok;
}

} // namespace zv
