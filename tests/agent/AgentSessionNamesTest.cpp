// The agent tools' names of their sessions, read off the main thread and kept.

#include "agent/AgentSessionNames.h"
#include "foundation/DispatchQueue.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "support/StateOf.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentSessionNamesTest {

void schreiben(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Names {
    QString home = makeTempDir(QStringLiteral("home"));
    sim::SimFileWatcher watcher;
    AgentSessionNames names{
        home, DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-sessions")), watcher};
    std::vector<std::tuple<QString, QString, std::optional<QString>>> told;
    Names() {
        QObject::connect(&names, &AgentSessionNames::nameChanged,
                         [this](const QString& a, const QString& s, const std::optional<QString>& n) {
                             told.emplace_back(a, s, n);
                         });
    }
};

} // namespace detail_AgentSessionNamesTest

TEST(AgentSessionNames, ClaudeRecordsAreReadOneAtATimeAndPublishedOnlyWhenTheyChange) {
    using namespace detail_AgentSessionNamesTest;
    Names n;
    schreiben(n.home + QStringLiteral("/.claude/sessions/4242.json"),
              R"({"pid":4242,"sessionId":"s1","cwd":"/home/dev/shop","name":"Shop"})");
    int published = 0;
    QObject::connect(&n.names, &AgentSessionNames::sessionEintraegeChanged, [&] { ++published; });
    n.names.registryNeuLesen();
    n.names.registryNeuLesen();
    n.names.registryNeuLesen();
    EXPECT_TRUE(stateOf(n.names).registryLesenLaeuft);
    EXPECT_EQ(n.names.sessionEintraege().size(), 0) << "nothing is read on the main thread";
    scheduler().settle();
    EXPECT_FALSE(stateOf(n.names).registryLesenLaeuft);
    // The second read found the same records and published nothing.
    EXPECT_EQ(published, 1);
    ASSERT_EQ(n.told.size(), 1u);
    EXPECT_EQ(n.told[0], std::tuple(QStringLiteral("claude_code"), QStringLiteral("s1"),
                                    std::optional(QStringLiteral("Shop"))));
    AgentInboxItem item;
    item.adapter = QStringLiteral("claude_code");
    item.sessionId = QStringLiteral("s1");
    ASSERT_TRUE(n.names.sessionEintrag(item).has_value());
    item.adapter = QStringLiteral("codex");
    EXPECT_FALSE(n.names.sessionEintrag(item).has_value());

    // A change of the records folder reads them again.
    schreiben(n.home + QStringLiteral("/.claude/sessions/4242.json"),
              R"({"pid":4242,"sessionId":"s1","name":"Shop neu","updatedAt":5})");
    n.watcher.touch(n.home + QStringLiteral("/.claude/sessions"));
    scheduler().settle();
    EXPECT_EQ(n.names.name(QStringLiteral("claude_code"), QStringLiteral("s1")), QStringLiteral("Shop neu"));
    EXPECT_EQ(published, 2);
}

TEST(AgentSessionNames, CodexAndGrokNamesAreKeptPerSessionAndReadAgainWhenTheirFilesChange) {
    using namespace detail_AgentSessionNamesTest;
    Names n;
    const QString codexIndex = n.home + QStringLiteral("/.codex/session_index.jsonl");
    schreiben(codexIndex, R"({"id":"c-1","thread_name":"Parser"})"
                          "\n");
    const QString grokFolder = n.home + QStringLiteral("/.grok/sessions/gruppe/g-1");
    schreiben(grokFolder + QStringLiteral("/summary.json"), R"({"generated_title":"Build"})");

    n.names.refresh(QStringLiteral("codex"), QStringLiteral("c-1"));
    n.names.refresh(QStringLiteral("grok"), QStringLiteral("g-1"));
    n.names.refresh(QStringLiteral("grok"), QStringLiteral("g-2"));
    EXPECT_EQ(n.names.name(QStringLiteral("codex"), QStringLiteral("c-1")), std::nullopt);
    scheduler().settle();
    EXPECT_EQ(n.names.name(QStringLiteral("codex"), QStringLiteral("c-1")), QStringLiteral("Parser"));
    EXPECT_EQ(n.names.name(QStringLiteral("grok"), QStringLiteral("g-1")), QStringLiteral("Build"));
    EXPECT_EQ(n.names.name(QStringLiteral("grok"), QStringLiteral("g-2")), std::nullopt);
    EXPECT_EQ(n.told.size(), 2u) << "a session without a name announces nothing";

    // The index and the session's summary are watched; what changed is read again.
    schreiben(codexIndex, R"({"id":"c-1","thread_name":"Parser"})"
                          "\n"
                          R"({"id":"c-1","thread_name":"Parser und Tests"})"
                          "\n");
    schreiben(grokFolder + QStringLiteral("/summary.json"), R"({"generated_title":"Build"})");
    n.watcher.touch(codexIndex);
    n.watcher.touch(grokFolder + QStringLiteral("/summary.json"));
    scheduler().settle();
    EXPECT_EQ(n.names.name(QStringLiteral("codex"), QStringLiteral("c-1")),
              QStringLiteral("Parser und Tests"));
    ASSERT_EQ(n.told.size(), 3u) << "the unchanged Grok title announces nothing";
    EXPECT_EQ(n.told.back(), std::tuple(QStringLiteral("codex"), QStringLiteral("c-1"),
                                        std::optional(QStringLiteral("Parser und Tests"))));
}

} // namespace zv::test
