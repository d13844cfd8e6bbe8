#include "agent/AgentSessionRegistry.h"
#include "foundation/ApplicationPaths.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv {

namespace detail_AgentSessionRegistryTest {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray record(const char* id, double updated, const char* extra = "") {
    return QStringLiteral(R"({"sessionId":"%1","updatedAt":%2%3})")
        .arg(QString::fromUtf8(id))
        .arg(updated)
        .arg(QString::fromUtf8(extra))
        .toUtf8();
}

// A listening Unix socket that records the bytes it receives.
struct Listener {
    int fd = -1;
    QString path;
    explicit Listener(const QString& p) : path(p) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray n = QFile::encodeName(path);
        std::memcpy(a.sun_path, n.constData(), std::size_t(n.size()));
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::listen(fd, 4);
    }
    ~Listener() {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
    }
    QByteArray acceptAndRead() const {
        const int c = ::accept(fd, nullptr, nullptr);
        QByteArray out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(c, buffer, sizeof buffer)) > 0)
            out.append(buffer, qsizetype(n));
        ::close(c);
        return out;
    }
};

} // namespace detail_AgentSessionRegistryTest

TEST(AgentSessionRegistry, ClaudeRecords) {
    using namespace detail_AgentSessionRegistryTest;
    const QString home = ApplicationPaths().homeDirectory();
    const auto registry = AgentSessionRegistry::forHome(home);
    const QString dir = home + QStringLiteral("/.claude/sessions");
    EXPECT_TRUE(registry.lesen().isEmpty()); // no folder yet
    write(dir + QStringLiteral("/a.json"), record("dup", 5, R"(,"name":"  Mein\tProjekt ","status":"busy")"));
    write(dir + QStringLiteral("/b.json"), record("dup", 5, R"(,"name":"verliert")"));
    write(dir + QStringLiteral("/c.json"), record("newer", 1));
    write(dir + QStringLiteral("/d.json"), R"({"sessionId":"newer","status":"weird",
        "messagingSocketPath":"/tmp/cc-socks/ok.sock","hostSessionId":"local_0123456789abcdef0123456789abcdef0123"})");
    write(dir + QStringLiteral("/e.json"), record("newer", 3));
    write(dir + QStringLiteral("/f.json"), R"({"sessionId":"   "})");
    write(dir + QStringLiteral("/g.json"),
          record("big", 1, (",\"pad\":\"" + std::string(70000, 'x') + "\"").c_str()));
    write(dir + QStringLiteral("/h.txt"), record("notjson", 1));
    write(home + QStringLiteral("/elsewhere.json"), record("linked", 9));
    QFile::link(home + QStringLiteral("/elsewhere.json"), dir + QStringLiteral("/i.json"));
    write(dir + QStringLiteral("/j.json"),
          record("sockets", 1, R"(,"messagingSocketPath":"/var/tmp/x.sock")"));

    const auto all = registry.lesen();
    EXPECT_EQ(all.keys(),
              (QStringList{QStringLiteral("dup"), QStringLiteral("newer"), QStringLiteral("sockets")}));
    EXPECT_EQ(all[QStringLiteral("dup")].name,
              QStringLiteral("Mein Projekt")); // equal stamps: first name wins
    EXPECT_EQ(all[QStringLiteral("dup")].status, QStringLiteral("busy"));
    EXPECT_EQ(all[QStringLiteral("newer")].aktualisiert, 3.0);
    EXPECT_FALSE(all[QStringLiteral("sockets")].messagingSocketPath);

    const auto parsed = AgentSessionRegistry::eintragDeuten(
        R"({"sessionId":"x","status":"weird","messagingSocketPath":"/tmp/cc-socks/ok.sock",
            "hostSessionId":"local_0123456789abcdef0123456789abcdef0123","startedAt":2})");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->status);
    EXPECT_EQ(parsed->messagingSocketPath, QStringLiteral("/tmp/cc-socks/ok.sock"));
    EXPECT_TRUE(parsed->hostSessionId);
    EXPECT_EQ(parsed->aktualisiert, 2.0);

    // Only the first 200 names count.
    for (int i = 0; i < 201; ++i)
        write(dir + QStringLiteral("/z%1.json").arg(i, 3, 10, QLatin1Char('0')),
              record(QStringLiteral("m%1").arg(i).toUtf8().constData(), 1));
    EXPECT_FALSE(registry.lesen().contains(QStringLiteral("m200")));
}

TEST(AgentSessionRegistry, ChecksOnReportedValues) {
    EXPECT_TRUE(agentNachrichtenSocketPfadGueltig(QStringLiteral("/private/tmp/cc-socks-501/a.sock")));
    EXPECT_FALSE(agentNachrichtenSocketPfadGueltig(QStringLiteral("/tmp/cc-socks/sub/a.sock")));
    EXPECT_FALSE(agentNachrichtenSocketPfadGueltig(QStringLiteral("/tmp/other/a.sock")));
    EXPECT_FALSE(agentNachrichtenSocketPfadGueltig(QStringLiteral("/tmp/cc-socks/") +
                                                   QString(85, QLatin1Char('a')) +
                                                   QStringLiteral(".sock"))); // 104 bytes
    EXPECT_TRUE(agentNachrichtenTokenGueltig(QStringLiteral("0123456789abcdef")));
    EXPECT_FALSE(agentNachrichtenTokenGueltig(QStringLiteral("0123456789ABCDEF")));
    EXPECT_FALSE(agentNachrichtenTokenGueltig(QStringLiteral("0123456789abcde")));
    EXPECT_FALSE(agentSitzungsIdGueltig(QStringLiteral("a/b")));
    EXPECT_FALSE(agentSitzungsIdGueltig(QString(129, QLatin1Char('a'))));
}

TEST(AgentSessionRegistry, CodexFiles) {
    using namespace detail_AgentSessionRegistryTest;
    const QString home = ApplicationPaths().homeDirectory();
    const auto ablage = AgentAgentenAblage::forHome(home);
    const QString sessions = home + QStringLiteral("/.codex/sessions/2026/01");
    const QString file = sessions + QStringLiteral("/rollout-x-abc.jsonl");
    const auto meta = [&](const char* source) {
        write(file, QByteArray(R"({"type":"session_meta","payload":{"source":)") + source + "}}\n{}\n");
    };
    meta(R"("exec")");
    EXPECT_EQ(ablage.codexHintergrundlauf(QStringLiteral("abc"), file), true);
    meta(R"("mcp")");
    EXPECT_EQ(ablage.codexHintergrundlauf(QStringLiteral("abc"), file), true);
    meta(R"("cli")");
    EXPECT_EQ(ablage.codexHintergrundlauf(QStringLiteral("abc"), file), false);
    meta(R"({"subagent":1})");
    EXPECT_EQ(ablage.codexHintergrundlauf(QStringLiteral("abc"), file), true);
    write(file, R"({"type":"other","payload":{"source":"exec"}})"
                "\n");
    EXPECT_EQ(ablage.codexHintergrundlauf(QStringLiteral("abc"), file), std::nullopt);
    write(file, R"({"type":"session_meta","payload":{"source":"exec"}})");
    EXPECT_EQ(ablage.codexHintergrundlauf(QStringLiteral("abc"), file), std::nullopt); // no line feed

    // Containment: "..", a link out of the tree, a wrong name or a bad id give nothing.
    write(home + QStringLiteral("/.codex/outside-abc.jsonl"), "x\n");
    EXPECT_FALSE(ablage.codexSitzungsdatei(QStringLiteral("abc"),
                                           sessions + QStringLiteral("/../../outside-abc.jsonl")));
    QFile::link(home + QStringLiteral("/.codex/outside-abc.jsonl"),
                sessions + QStringLiteral("/link-abc.jsonl"));
    EXPECT_FALSE(
        ablage.codexSitzungsdatei(QStringLiteral("abc"), sessions + QStringLiteral("/link-abc.jsonl")));
    EXPECT_FALSE(ablage.codexSitzungsdatei(QStringLiteral("abd"), file));
    EXPECT_FALSE(ablage.codexSitzungsdatei(QStringLiteral("a/c"), file));
    EXPECT_EQ(
        ablage.codexSitzungsdatei(QStringLiteral("abc"), sessions + QStringLiteral("/./rollout-x-abc.jsonl")),
        file);

    // Reviewer: the last occurrence decides; blanks after the colon and over-long values are not read.
    const auto reviewer = [&](const QByteArray& tail) {
        write(file, QByteArray("{}\n") + QByteArray(300000, ' ') + tail);
        return ablage.codexPrueftFreigabenSelbst(QStringLiteral("abc"), file);
    };
    EXPECT_EQ(reviewer(R"("approvals_reviewer":"auto" "approvals_reviewer":"user")"), false);
    EXPECT_EQ(reviewer(R"("approvals_reviewer":"user" "approvals_reviewer":"agent")"), true);
    EXPECT_EQ(reviewer(R"("approvals_reviewer": "agent")"), std::nullopt);
    EXPECT_EQ(reviewer("\"approvals_reviewer\":\"" + QByteArray(65, 'a') + "\""), std::nullopt);
    write(file, QByteArray(R"("approvals_reviewer":"agent")") + QByteArray(300000, ' '));
    EXPECT_EQ(ablage.codexPrueftFreigabenSelbst(QStringLiteral("abc"), file),
              true); // found in an earlier window

    // Session index: the last matching line decides, even without a name.
    write(home + QStringLiteral("/.codex/session_index.jsonl"),
          "{\"id\":\"abc\",\"thread_name\":\"Alt\"}\n{\"id\":\"abcd\",\"thread_name\":\"Andere\"}\n"
          "{\"id\":\"abc\",\"thread_name\":\"  Neuer\\nName \"}\n");
    EXPECT_EQ(ablage.codexSitzungsname(QStringLiteral("abc")), QStringLiteral("Neuer Name"));
    write(home + QStringLiteral("/.codex/session_index.jsonl"),
          "{\"id\":\"abc\",\"thread_name\":\"Alt\"}\n{\"id\":\"abc\"}\n");
    EXPECT_EQ(ablage.codexSitzungsname(QStringLiteral("abc")), std::nullopt);
}

TEST(AgentSessionRegistry, GrokFiles) {
    using namespace detail_AgentSessionRegistryTest;
    const QString home = ApplicationPaths().homeDirectory();
    const auto ablage = AgentAgentenAblage::forHome(home);
    const QString folder = home + QStringLiteral("/.grok/sessions/group/g-1");
    write(folder + QStringLiteral("/prompt_context.json"), R"({"is_non_interactive":true})");
    write(folder + QStringLiteral("/summary.json"), R"({"generated_title":"Fehler\u200B beheben"})");
    EXPECT_EQ(ablage.grokSitzungsordner(QStringLiteral("g-1")), folder);
    EXPECT_EQ(ablage.grokHintergrundlauf(QStringLiteral("g-1")), true);
    EXPECT_EQ(ablage.grokSitzungsname(QStringLiteral("g-1")), QStringLiteral("Fehler beheben"));
    EXPECT_EQ(ablage.grokSitzungsname(QStringLiteral("g-2")), std::nullopt);
    write(folder + QStringLiteral("/summary.json"), QByteArray(262145, ' '));
    EXPECT_EQ(ablage.grokSitzungsname(QStringLiteral("g-1")), std::nullopt);
}

TEST(AgentSessionRegistry, SessionMessageAndDelivery) {
    using namespace detail_AgentSessionRegistryTest;
    const auto lines = [](const QByteArray& bytes) { return bytes.split('\n'); };
    auto message = agentSitzungsnachricht(QStringLiteral("Ja/bitte"), std::nullopt, QStringLiteral("EN"));
    auto parts = lines(message);
    ASSERT_EQ(parts.size(), 2); // one line and the final line feed
    auto json = nlohmann::json::parse(parts[0].toStdString());
    EXPECT_EQ(json["message"]["content"], "Sprachantwort des Nutzers über ZelvanVoice:\nJa/bitte");
    EXPECT_TRUE(parts[0].contains("Ja/bitte")); // "/" is not escaped
    const std::string msgId = json["msg_id"];
    EXPECT_EQ(QString::fromStdString(msgId), QString::fromStdString(msgId).toLower());

    message = agentSitzungsnachricht(QStringLiteral("Yes"), QStringLiteral("0123456789abcdef"),
                                     QStringLiteral("en"));
    parts = lines(message);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(nlohmann::json::parse(parts[0].toStdString())["type"], "auth");
    json = nlohmann::json::parse(parts[1].toStdString());
    EXPECT_EQ(json["message"]["content"], "User's spoken reply via ZelvanVoice:\nYes");
    EXPECT_NE(json["msg_id"], msgId);

    const QString dir = test::makeShortSocketDir();
    {
        Listener listener(dir + QStringLiteral("/s.sock"));
        EXPECT_TRUE(agentSitzungsnachrichtSenden(message, listener.path));
        EXPECT_EQ(listener.acceptAndRead(), message);
        // A folder others may write to is not trusted.
        ::chmod(QFile::encodeName(dir).constData(), 0770);
        EXPECT_FALSE(agentSitzungsnachrichtSenden(message, listener.path));
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    EXPECT_FALSE(agentSitzungsnachrichtSenden(message, dir + QStringLiteral("/s.sock"))); // nobody listens
    EXPECT_FALSE(agentSitzungsnachrichtSenden(QByteArray(), dir + QStringLiteral("/s.sock")));
}

} // namespace zv
