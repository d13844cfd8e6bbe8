#include "diagnostics/SettingsTelemetry.h"

#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/TelemetryValue.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "models/WritingStyle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zv {

namespace detail_SettingsTelemetry {

const char* const kNeverReported[] = {
    "settings.inputDeviceUID",
    "settings.priorityDeviceUIDs",
    "settings.dictationMode",
    "settings.medicalSpecialty",
    "settings.dictationStyle",
    "settings.disabledCommandsHybrid",
    "settings.disabledCommandsDragon",
    "settings.medicalRetention",
    "settings.enhancementLevelLifted.20260723",
    "settings.strichpunktSplitMigrated",
};

using Entries = std::vector<std::pair<QString, QString>>;

bool isTokenChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '.' || u == ':' || u == '-';
}

bool isWellFormedKey(const QString& key) {
    if (key.isEmpty() || key.size() > 96)
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return isTokenChar(c) || c == QLatin1Char('~') || c == QLatin1Char('#');
    });
}

// Six or more ASCII digits in a row, or twelve or more ASCII hexadecimal digits in a row.
bool isIdentifierLike(const QString& text) {
    int digits = 0;
    int hex = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool digit = u >= '0' && u <= '9';
        const bool hexDigit = digit || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        digits = digit ? digits + 1 : 0;
        hex = hexDigit ? hex + 1 : 0;
        if (digits >= 6 || hex >= 12)
            return true;
    }
    return false;
}

bool isSafeToken(const QString& text) {
    return text.size() <= 64 && std::all_of(text.begin(), text.end(), isTokenChar) && !isIdentifierLike(text);
}

bool isTextList(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return true;
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = value.toList();
    return std::all_of(list.begin(), list.end(),
                       [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
}

QString listForm(const QStringList& items) {
    QStringList kept;
    for (const QString& item : items)
        kept << (isSafeToken(item) ? item : QStringLiteral("~"));
    std::sort(kept.begin(), kept.end());
    const QString form = QLatin1Char('a') + kept.join(QLatin1Char(','));
    if (form.size() >= 241)
        return QStringLiteral("a#") + QString::number(std::min<qsizetype>(items.size(), 999999));
    return form;
}

std::optional<QVariant> parsedJson(const QVariant& value) {
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const auto parsed = json::parseDocument(value.toByteArray());
    if (!parsed || parsed->isNull())
        return std::nullopt;
    const QJsonDocument& doc = *parsed;
    return doc.isObject() ? QVariant(doc.object().toVariantMap()) : QVariant(doc.array().toVariantList());
}

void flatten(const QVariant& value, const QString& key, int depth, Entries& out) {
    auto add = [&](const QString& k, const QString& v) {
        if (isWellFormedKey(k))
            out.emplace_back(k, v);
    };
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        if (map.isEmpty())
            return add(key, QStringLiteral("o"));
        if (depth >= 4)
            return;
        for (auto it = map.begin(); it != map.end(); ++it) { // ascending names
            const QString name =
                !it.key().isEmpty() && isSafeToken(it.key()) ? it.key() : QStringLiteral("~");
            flatten(it.value(), key + QLatin1Char('.') + name, depth + 1, out);
        }
        return;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        if (isTextList(value))
            return add(key, listForm(value.toStringList()));
        if (depth >= 4)
            return;
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            flatten(list.at(i), key + QLatin1Char('.') + QString::number(i), depth + 1, out);
        return;
    }
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return;
    add(key, SettingsTelemetry::valueForm(value));
}

bool neverReported(const QString& key) {
    for (const char* k : kNeverReported) {
        const QLatin1String prefix(k);
        if (key == prefix || (key.startsWith(prefix) && key.size() > prefix.size() &&
                              key.at(prefix.size()) == QLatin1Char('.')))
            return true;
    }
    return false;
}

std::map<QString, QString> cut(const std::map<QString, QString>& entries, int budget) {
    if (int(entries.size()) <= budget)
        return entries;
    std::map<QString, QString> out;
    for (const auto& [k, v] : entries) {
        if (int(out.size()) >= budget - 1)
            break;
        if (k != QLatin1String("_truncated"))
            out.emplace(k, v);
    }
    out.emplace(QStringLiteral("_truncated"), QStringLiteral("b1"));
    return out;
}

QString fingerprint(const std::map<QString, QString>& entries, const QStringList& deviations, bool te,
                    bool tu) {
    QStringList lines;
    for (const auto& [k, v] : entries)
        lines << k + QLatin1Char('=') + v;
    QString text = lines.join(QLatin1Char('\n'));
    text += QStringLiteral("\n#dev=") + deviations.join(QLatin1Char(','));
    text += QStringLiteral("\n#te=") + (te ? QLatin1Char('1') : QLatin1Char('0'));
    text += QStringLiteral("\n#tu=") + (tu ? QLatin1Char('1') : QLatin1Char('0'));
    return QString::fromLatin1(sha256(text.toUtf8()).left(8).toHex());
}

} // namespace detail_SettingsTelemetry

QString SettingsTelemetry::valueForm(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QLatin1Char('i') + QString::number(value.toLongLong());
    case QMetaType::ULongLong: // above the signed range it must not turn negative
        return QLatin1Char('i') + QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e15)
            return QStringLiteral("u");
        QString text = QString::number(d, 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        return QLatin1Char('n') + text;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (detail_SettingsTelemetry::isSafeToken(text))
            return QLatin1Char('s') + text;
        return QLatin1Char('x') + QString::number(std::min<qsizetype>(characterCount(text), 999999));
    }
    case QMetaType::QByteArray:
        return QLatin1Char('d') + QString::number(std::min<qsizetype>(value.toByteArray().size(), 999999999));
    default:
        return QStringLiteral("u");
    }
}

std::map<QString, QString> SettingsTelemetry::entriesFromDomain(const QVariantMap& domain) {
    using namespace detail_SettingsTelemetry;
    std::map<QString, QString> entries;
    for (auto it = domain.begin(); it != domain.end(); ++it) { // ascending keys
        const QString& key = it.key();
        const bool reported = key.startsWith(QLatin1String("settings.")) ||
                              key == QLatin1String("appearanceMode") ||
                              key == QLatin1String("agent.autoPause");
        if (!reported || neverReported(key) || !isWellFormedKey(key))
            continue;
        QStringList parts = key.split(QLatin1Char('.'));
        for (QString& part : parts) {
            if (isIdentifierLike(part))
                part = QStringLiteral("~");
        }
        const QString entryKey = parts.join(QLatin1Char('.'));

        const QVariant& value = it.value();
        Entries out;
        bool flattened = false;
        if (const auto json = parsedJson(value)) {
            flatten(*json, entryKey, 0, out);
            flattened = true;
        } else if (value.typeId() == QMetaType::QVariantMap ||
                   (value.typeId() == QMetaType::QVariantList && !isTextList(value))) {
            flatten(value, entryKey, 0, out);
            flattened = true;
        } else if (isTextList(value)) {
            out.emplace_back(entryKey, listForm(value.toStringList()));
        } else {
            out.emplace_back(entryKey, valueForm(value));
        }
        if (flattened && out.size() > 24) {
            const auto total = out.size();
            std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            out.resize(24);
            const QString countKey = entryKey + QStringLiteral(".#");
            if (isWellFormedKey(countKey))
                out.emplace_back(countKey, QLatin1Char('i') + QString::number(total));
        }
        for (auto& [k, v] : out)
            entries[k] = v;
    }
    return entries;
}

std::optional<SettingsSnapshot> SettingsTelemetry::makeSnapshot(UserDefaults& defaults,
                                                                const SettingsSnapshotInput& input,
                                                                std::int64_t nowMs) const {
    using namespace detail_SettingsTelemetry;
    QVariantMap domain;
    for (const QString& key : defaults.keys())
        domain.insert(key, defaults.value(key));
    std::map<QString, QString> entries = entriesFromDomain(domain);
    entries[QStringLiteral("sys.launchAtLogin")] =
        input.launchAtLogin ? QStringLiteral("b1") : QStringLiteral("b0");
    entries[QStringLiteral("sys.uiLanguage")] =
        UILanguage::current(defaults, config_.languages) == AppUILanguage::en ? QStringLiteral("sen")
                                                                              : QStringLiteral("sde");

    QStringList deviations = input.deviations;
    std::sort(deviations.begin(), deviations.end());
    const bool te = input.testerEntitled;
    const bool tu = input.testerUIActive;

    int budget = kEntryBudget;
    for (;;) {
        const std::map<QString, QString> kept = cut(entries, budget);
        const QString fp = fingerprint(kept, deviations, te, tu);
        QJsonObject e;
        for (const auto& [k, v] : kept)
            e.insert(k, v);
        QJsonObject body{{QStringLiteral("av"), config_.appVersion},
                         {QStringLiteral("bld"), config_.build},
                         {QStringLiteral("dev"), QJsonArray::fromStringList(deviations)},
                         {QStringLiteral("e"), e},
                         {QStringLiteral("fp"), fp},
                         {QStringLiteral("te"), te ? 1 : 0},
                         {QStringLiteral("ts"), qint64(nowMs)},
                         {QStringLiteral("tu"), tu ? 1 : 0}};
        const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
        if (bytes.size() > kMaxBodyBytes && budget >= 2) {
            budget = std::min(int(kept.size()), budget) * 9 / 10;
            continue;
        }
        return SettingsSnapshot{fp, nowMs, QString::fromUtf8(bytes), int(kept.size()),
                                int(deviations.size())};
    }
}

SettingsTelemetry* SettingsTelemetry::shared() {
    return SharedInstance<SettingsTelemetry>::get();
}

SettingsTelemetry::SettingsTelemetry(Config config, TelemetryRoute& telemetry)
    : config_(std::move(config)), telemetry_(telemetry) {
    if (!config_.diag)
        config_.diag = &ZVDiag::shared();
    if (config_.appVersion.isEmpty())
        config_.appVersion = TelemetryFixedValues::process().appVersion;
    if (config_.build.isEmpty())
        config_.build = TelemetryFixedValues::process().build;
}

SettingsTelemetry::~SettingsTelemetry() {
    debounce_.cancel();
    retry_.cancel();
}

void SettingsTelemetry::start(const SettingsSnapshots& settings) {
    if (snapshot_)
        return;
    snapshot_ = &settings;
    signal(); // the immediate signal
}

void SettingsTelemetry::stop() {
    snapshot_ = nullptr;
    debounce_.cancel();
    retry_.cancel();
    retryScheduled_ = false;
}

void SettingsTelemetry::settingsChanged() {
    if (snapshot_)
        signal();
}

void SettingsTelemetry::handleDidBecomeActive() {
    if (snapshot_)
        signal();
}

void SettingsTelemetry::signal() {
    // Debounced: one evaluation a second after the last signal of a burst.
    debounce_.cancel();
    debounce_ =
        Scheduler::current().after(MainQueue::instance(), std::chrono::seconds(1), [this] { evaluate(); });
}

void SettingsTelemetry::evaluate() {
    if (!snapshot_)
        return;
    if (telemetry_.dictationActive()) {
        if (!retryScheduled_) {
            retryScheduled_ = true;
            // Cancelled by the destructor: the timer must not outlive the object it calls.
            retry_ = Scheduler::current().after(MainQueue::instance(), std::chrono::seconds(1), [this] {
                retryScheduled_ = false;
                evaluate();
            });
        }
        return;
    }
    const auto snapshot = snapshot_->snapshotAt(TelemetryBuffer::nowMs());
    if (!snapshot)
        return;
    std::shared_ptr<TelemetryBuffer> buffer = telemetry_.buffer();
    if (!buffer)
        return;
    ZVDiag* diag = config_.diag;
    TelemetryRoute* idle = &telemetry_;
    buffer->insertSettings(snapshot->fingerprint, snapshot->timestamp, snapshot->body, kHeartbeatMs,
                           [diag, idle, fp = snapshot->fingerprint, n = snapshot->entryCount,
                            dev = snapshot->deviationCount](bool kept) {
                               if (!kept)
                                   return;
                               diag->log(DiagCategory::app, QStringLiteral("settings_snapshot"),
                                         {{QStringLiteral("dev"), QString::number(dev)},
                                          {QStringLiteral("fp"), fp},
                                          {QStringLiteral("n"), QString::number(n)}});
                               idle->scheduleIdleFlush();
                           });
}

} // namespace zv
