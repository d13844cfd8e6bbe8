#include "agent/AgentToolProcess.h"

#include "foundation/Json.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStringDecoder>

extern char** environ;

namespace zv {

namespace detail_AgentToolProcess {

// A run looks at its stop flag at least this often.
constexpr Duration kSchritt = std::chrono::milliseconds(50);
constexpr Duration kPollSchritt = std::chrono::milliseconds(250);

QString utf8(const QByteArray& bytes) {
    // QString::fromUtf8 replaces invalid sequences with U+FFFD.
    return QString::fromUtf8(bytes);
}

bool istObjektListe(const QJsonArray& liste) {
    for (const QJsonValue& v : liste)
        if (!v.isObject())
            return false;
    return true;
}

QList<QJsonObject> objekte(const QJsonArray& liste) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : liste)
        out.push_back(v.toObject());
    return out;
}

} // namespace detail_AgentToolProcess

QStringList agentProzessUmgebung() {
    QStringList out;
    for (char** e = environ; e && *e; ++e)
        out.push_back(QString::fromLocal8Bit(*e));
    return out;
}

QStringList codexUmgebung(const QString& programm, const QStringList& umgebung) {
    QStringList out;
    QStringList pfade;
    for (const QString& eintrag : umgebung) {
        if (eintrag.startsWith(QLatin1String("PATH="))) {
            pfade = eintrag.mid(5).split(QLatin1Char(':'), Qt::SkipEmptyParts);
            continue;
        }
        out.push_back(eintrag);
    }
    if (pfade.isEmpty())
        pfade = {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"),
                 QStringLiteral("/sbin")};
    for (const QString& ort :
         {QFileInfo(programm).path(), QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")})
        if (!pfade.contains(ort))
            pfade.push_back(ort);
    out.push_back(QStringLiteral("PATH=") + pfade.join(QLatin1Char(':')));
    return out;
}

void Ausgabesammler::anhaengen(const QByteArray& stueck) {
    const auto frei = qsizetype(kAgentAusgabeGrenze) - daten_.size();
    if (frei <= 0)
        return;
    daten_.append(stueck.left(frei));
}

QString Ausgabesammler::text() const {
    return detail_AgentToolProcess::utf8(daten_);
}

AgentKommandoErgebnis agentProzessLauf(const AgentLaufUmgebung& lauf, const QString& programm,
                                       const QStringList& argumente, Duration zeitlimit,
                                       const QStringList& umgebung) {
    using namespace detail_AgentToolProcess;
    if (!lauf.spawner)
        return {};
    ProcessSpawner& spawner = *lauf.spawner;
    auto kind = spawner.start({programm, argumente, umgebung, false, {}, false});
    if (!kind)
        return {};
    Ausgabesammler sammler;
    const Duration deadline = spawner.now() + zeitlimit;
    bool ende = false;
    // Once the program has ended, its output is read for at most a second more: a program it
    // started may still hold the pipe open.
    std::optional<Duration> nachlauf;
    for (;;) {
        const Duration jetzt = spawner.now();
        if (lauf.abbruch.isCancelled() || (!nachlauf && jetzt >= deadline))
            break;
        if (nachlauf && jetzt >= *nachlauf)
            break;
        if (!ende) {
            const Duration bis = nachlauf ? *nachlauf : deadline;
            const ProcessRead r = kind->read(std::min(kSchritt, bis - jetzt), kAgentLesepuffer);
            if (r.status == ProcessRead::Status::data)
                sammler.anhaengen(r.bytes);
            else if (r.status != ProcessRead::Status::timedOut)
                ende = true;
        }
        if (!kind->running()) {
            if (ende)
                break;
            if (!nachlauf)
                nachlauf = spawner.now() + std::chrono::seconds(1);
        } else if (ende) {
            // The output is closed but the program still runs: wait for its end.
            const Duration bis = deadline - spawner.now();
            (void)kind->waitForExit(std::min(kSchritt, std::max(bis, Duration::zero())));
        }
    }
    if (kind->running()) {
        kind->stop(kAgentStoppFrist);
        return {-1, sammler.text()};
    }
    return {std::int32_t(kind->exitStatus().value_or(-1)), sammler.text()};
}

std::optional<AgentKommandoErgebnis> codexProzessLauf(const AgentLaufUmgebung& lauf, const QString& programm,
                                                      const QStringList& argumente, Duration zeitlimit) {
    using namespace detail_AgentToolProcess;
    if (!lauf.spawner)
        return std::nullopt;
    ProcessSpawner& spawner = *lauf.spawner;
    auto kind = spawner.start({programm, argumente, codexUmgebung(programm), false, {}, false});
    if (!kind)
        return std::nullopt;
    QByteArray ausgabe;
    const auto behalten = [&](const QByteArray& stueck) {
        if (ausgabe.size() <= qsizetype(kAgentAusgabeGrenze) - 1)
            ausgabe.append(stueck);
    };
    const Duration deadline = spawner.now() + zeitlimit;
    bool dateiende = false;
    while (!lauf.abbruch.isCancelled() && spawner.now() < deadline) {
        const ProcessRead r = kind->read(std::min(kPollSchritt, deadline - spawner.now()), kAgentLesepuffer);
        if (r.status == ProcessRead::Status::failed) {
            kind->stop(kAgentStoppFrist);
            return std::nullopt;
        }
        if (r.status == ProcessRead::Status::endOfFile) {
            dateiende = true;
            break;
        }
        if (r.status == ProcessRead::Status::data) {
            behalten(r.bytes);
            continue;
        }
        if (!kind->running())
            break;
    }
    if (!dateiende) {
        if (kind->running()) {
            kind->stop(kAgentStoppFrist);
            return std::nullopt;
        }
        // Ended: what is still in the pipe.
        while (ausgabe.size() < qsizetype(kAgentAusgabeGrenze)) {
            const ProcessRead r = kind->read(Duration::zero(), kAgentLesepuffer);
            if (r.status != ProcessRead::Status::data)
                break;
            ausgabe.append(r.bytes);
        }
    }
    // The exit, for at most five seconds more.
    if (!kind->waitForExit(std::chrono::seconds(5)) || lauf.abbruch.isCancelled()) {
        kind->stop(kAgentStoppFrist);
        return std::nullopt;
    }
    return AgentKommandoErgebnis{std::int32_t(kind->exitStatus().value_or(-1)), utf8(ausgabe)};
}

std::optional<QString> agentProgrammFinden(const ProcessSpawner& spawner, const QStringList& orte) {
    for (const QString& ort : orte)
        if (!ort.isEmpty() && spawner.isExecutableFile(ort))
            return ort;
    return std::nullopt;
}

std::optional<QList<QJsonObject>> agentJSONEintraege(const QString& text) {
    using namespace detail_AgentToolProcess;
    const auto doc = json::parseDocument(text.toUtf8());
    if (!doc)
        return std::nullopt;
    if (doc->isArray()) {
        const QJsonArray liste = doc->array();
        if (istObjektListe(liste))
            return objekte(liste);
        return std::nullopt; // a list holding anything else (the empty list is a list of objects)
    }
    if (!doc->isObject())
        return std::nullopt;
    const QJsonObject wurzel = doc->object();
    for (const char* schluessel : {"marketplaces", "items", "entries", "data", "results"}) {
        const QJsonValue wert = wurzel.value(QLatin1String(schluessel));
        if (wert.isArray() && istObjektListe(wert.toArray()))
            return objekte(wert.toArray());
    }
    QList<QJsonObject> genommen;
    for (auto it = wurzel.begin(); it != wurzel.end(); ++it) {
        if (!it.value().isObject())
            continue;
        QJsonObject eintrag = it.value().toObject();
        if (!eintrag.contains(QLatin1String("name")))
            eintrag.insert(QStringLiteral("name"), it.key());
        genommen.push_back(eintrag);
    }
    if (!genommen.isEmpty())
        return genommen;
    if (wurzel.isEmpty())
        return QList<QJsonObject>{};
    return std::nullopt;
}

QStringList agentAlleTexte(const QJsonValue& wert) {
    QStringList out;
    if (wert.isString()) {
        out.push_back(wert.toString());
    } else if (wert.isArray()) {
        for (const QJsonValue& v : wert.toArray())
            out += agentAlleTexte(v);
    } else if (wert.isObject()) {
        const QJsonObject o = wert.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out += agentAlleTexte(it.value());
    }
    return out;
}

} // namespace zv
