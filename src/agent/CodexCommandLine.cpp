#include "agent/CodexCommandLine.h"

#include "agent/AgentLog.h"
#include "agent/AgentPluginPayload.h"
#include "foundation/Json.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zv {

namespace detail_CodexCommandLine {

constexpr qsizetype kAppServerGrenze = 1 << 20;
constexpr Duration kPollSchritt = std::chrono::milliseconds(250);

// The line of the reply with id 2, in either spacing.
bool mitId2(const QByteArray& zeile) {
    return zeile.contains("\"id\":2") || zeile.contains("\"id\": 2");
}

// Whether a listed hook command runs the companion: its path first, bare or in single or double
// quotes, then nothing but plain words (the verbs and flags, however spaced). Every hook taken as
// ours is written into the block as trusted, so a command that also runs something else (a shell
// operator, a substitution, another program) is never vouched for, whatever it does to the
// user's files.
bool runsHelper(const QString& kommando, const QString& helfer) {
    static const QRegularExpression plainWords(QStringLiteral(R"(\A(?:\s+[A-Za-z0-9_.,:=+-]+)*\s*\z)"));
    const QString k = kommando.trimmed();
    for (const QString& form : {QLatin1Char('\'') + helfer + QLatin1Char('\''),
                                QLatin1Char('"') + helfer + QLatin1Char('"'), helfer}) {
        if (k.startsWith(form) && plainWords.match(QStringView(k).mid(form.size())).hasMatch())
            return true;
    }
    return false;
}

} // namespace detail_CodexCommandLine

namespace CodexCommandLine {

QStringList standardOrte() {
    return {QStringLiteral("/opt/homebrew/bin/codex"), QStringLiteral("/usr/local/bin/codex"),
            QStringLiteral("/usr/bin/codex")};
}

QString mcpName() {
    return AgentPluginPayload::marketplaceName();
}

std::optional<QList<QJsonObject>> mcpListeAuswerten(const AgentKommandoErgebnis& ergebnis) {
    if (ergebnis.exitCode != 0)
        return std::nullopt;
    const QString text = ergebnis.ausgabe.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto doc = json::parseDocument(text.toUtf8());
    if (!doc || !doc->isArray())
        return std::nullopt;
    QList<QJsonObject> eintraege;
    for (const QJsonValue& v : doc->array()) {
        if (!v.isObject())
            return std::nullopt;
        eintraege.push_back(v.toObject());
    }
    return eintraege;
}

QPair<std::optional<QString>, std::optional<QStringList>> mcpEintragZiel(const QJsonObject& eintrag) {
    const std::optional<QJsonObject> transport = json::object(eintrag, u"transport");
    const QJsonObject& quelle = transport ? *transport : eintrag;
    return {json::string(quelle, u"command"), json::stringList(quelle, u"args")};
}

bool mcpEintragPasst(const QJsonObject& eintrag, const QString& helfer) {
    if (json::string(eintrag, u"name") != mcpName())
        return false;
    const auto [kommando, argumente] = mcpEintragZiel(eintrag);
    return kommando == helfer && argumente == QStringList{QStringLiteral("mcp"), QStringLiteral("codex")};
}

bool queueVerfuegbar(const AgentLaufUmgebung& lauf, const std::optional<QString>& programm) {
    if (!programm)
        return false;
    const auto r = codexProzessLauf(lauf, *programm, {QStringLiteral("queue"), QStringLiteral("--help")},
                                    std::chrono::seconds(15));
    return r && r->exitCode == 0 && r->ausgabe.contains(QLatin1String("--thread"));
}

bool queueSenden(const AgentLaufUmgebung& lauf, const std::optional<QString>& programm, const QString& thread,
                 const QString& nachricht) {
    static const QRegularExpression uuid(
        QStringLiteral(R"(\A[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\z)"));
    if (!uuid.match(thread).hasMatch() || nachricht.isEmpty() || !programm)
        return false;
    const auto r = codexProzessLauf(lauf, *programm,
                                    {QStringLiteral("queue"), QStringLiteral("--thread=") + thread,
                                     QStringLiteral("--message=") + nachricht},
                                    std::chrono::seconds(15));
    return r && r->exitCode == 0 && r->ausgabe.contains(QLatin1String("Queued message"));
}

QByteArray appServerAnfragen() {
    return QByteArrayLiteral(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":)"
                             R"({"name":"zelvanvoice","title":"ZelvanVoice","version":"1.0"}}})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":2,"method":"hooks/list","params":{}})"
                             "\n");
}

std::optional<QList<CodexHookBefund>> appServerBefunde(const AgentLaufUmgebung& lauf, const QString& programm,
                                                       const QString& configPfad, const QString& helferPfad,
                                                       Duration zeitlimit) {
    using namespace detail_CodexCommandLine;
    if (!lauf.spawner)
        return std::nullopt;
    ProcessSpawner& spawner = *lauf.spawner;
    // The requests are in the input pipe before the server starts; the pipe stays open, so the
    // server keeps running until it is stopped.
    auto server = spawner.start({programm,
                                 {QStringLiteral("app-server")},
                                 codexUmgebung(programm),
                                 true,
                                 appServerAnfragen(),
                                 false});
    if (!server)
        return std::nullopt;
    QByteArray gesammelt;
    const Duration deadline = spawner.now() + zeitlimit;
    while (!lauf.abbruch.isCancelled() && spawner.now() < deadline) {
        const ProcessRead r =
            server->read(std::min(kPollSchritt, deadline - spawner.now()), kAgentLesepuffer);
        if (r.status == ProcessRead::Status::timedOut)
            continue;
        if (r.status != ProcessRead::Status::data)
            break; // failed, or the server closed its output
        gesammelt.append(r.bytes);
        if (gesammelt.size() > kAppServerGrenze)
            break;
        if (auto befunde = hooksListeAuswerten(gesammelt, configPfad, helferPfad)) {
            server->stop(kAgentStoppFrist);
            return befunde;
        }
    }
    server->stop(kAgentStoppFrist);
    return std::nullopt;
}

std::optional<QList<CodexHookBefund>> hooksListeAuswerten(const QByteArray& bytes, const QString& configPfad,
                                                          const QString& helferPfad) {
    using namespace detail_CodexCommandLine;
    // A chunk that ends inside a character waits for the next one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QByteArray& zeile : bytes.split('\n')) {
        if (zeile.isEmpty() || !mitId2(zeile))
            continue;
        const auto doc = json::parseDocument(zeile);
        if (!doc || !doc->isObject())
            continue; // an incomplete last line is tried again with the next chunk
        const QJsonObject antwort = doc->object();
        if (json::integer(antwort.value(QLatin1String("id"))) != 2)
            continue;
        const std::optional<QJsonObject> result = json::object(antwort, u"result");
        if (!result)
            return std::nullopt;
        const QJsonValue data = result->value(QLatin1String("data"));
        if (!data.isArray())
            return std::nullopt;
        for (const QJsonValue& v : data.toArray())
            if (!v.isObject())
                return std::nullopt;
        QList<CodexHookBefund> befunde;
        for (const QJsonValue& gruppe : data.toArray()) {
            const QJsonValue hooks = gruppe.toObject().value(QLatin1String("hooks"));
            if (!hooks.isArray())
                continue;
            for (const QJsonValue& h : hooks.toArray()) {
                if (!h.isObject())
                    continue;
                const QJsonObject hook = h.toObject();
                const auto quelle = json::string(hook, u"sourcePath");
                const auto kommando = json::string(hook, u"command");
                const auto key = json::string(hook, u"key");
                const auto hash = json::string(hook, u"currentHash");
                if (quelle != configPfad || !key || !hash || !kommando || helferPfad.isEmpty() ||
                    !runsHelper(*kommando, helferPfad))
                    continue;
                befunde.push_back({*key, *hash,
                                   json::string(hook, u"trustStatus") == QLatin1String("trusted"),
                                   json::boolean(hook, u"enabled").value_or(false)});
            }
        }
        return befunde;
    }
    return std::nullopt;
}

bool befundAnzahlGueltig(qsizetype anzahl) {
    if (anzahl == 6)
        return true;
    if (anzahl == 4) {
        qCInfo(lcCodexIntegration) << "Codex: Kontext-Hooks nicht bestätigt";
        return true;
    }
    return false;
}

} // namespace CodexCommandLine

} // namespace zv
