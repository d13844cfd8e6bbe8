#include "platform/process/linux/PosixProcessSpawner.h"
#include "platform/process/sim/SimProcessSpawner.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace zv::test {

namespace detail_ProcessSpawnerTest {

QString script(const QString& name, const QByteArray& body) {
    const QString path = makeTempDir() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Everything on standard output (and error, when piped) until both are closed.
QByteArray readAll(ChildProcess& child, QByteArray* error = nullptr) {
    QByteArray out;
    for (int i = 0; i < 10000; ++i) {
        const ProcessRead r = child.read(std::chrono::seconds(10), 65536);
        if (r.status != ProcessRead::Status::data)
            break;
        (r.stream == ProcessStream::error && error ? *error : out) += r.bytes;
    }
    return out;
}

} // namespace detail_ProcessSpawnerTest

using namespace detail_ProcessSpawnerTest;

TEST(PosixProcessSpawner, PassesArgumentsVerbatimWithoutAShell) {
    PosixProcessSpawner spawner;
    const QString echo = script(QStringLiteral("args"), R"(for a in "$@"; do printf '<%s>' "$a"; done
printf '|%s|' "$FOO"
read line && printf 'in:%s' "$line"
echo err >&2
exit 3
)");
    auto child =
        spawner.start({echo,
                       {QStringLiteral("a b"), QStringLiteral("$(id)"), QStringLiteral("'q'"), QString()},
                       QStringList{QStringLiteral("FOO=bar")},
                       false,
                       {},
                       false});
    ASSERT_TRUE(child);
    // Standard input is the null device and standard error goes nowhere.
    EXPECT_EQ(readAll(*child), "<a b><$(id)><'q'><>|bar|");
    ASSERT_TRUE(child->waitForExit(std::chrono::seconds(10)));
    EXPECT_FALSE(child->running());
    EXPECT_EQ(child->exitStatus(), 3);
}

TEST(PosixProcessSpawner, FeedsInputAndSeparatesErrorOutput) {
    PosixProcessSpawner spawner;
    const QString cat = script(QStringLiteral("cat"), "cat; echo problem >&2\n");
    auto child = spawner.start({cat, {}, std::nullopt, true, "first\n", true});
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->writeInput("second\n"));
    child->closeInput();
    QByteArray error;
    EXPECT_EQ(readAll(*child, &error), "first\nsecond\n");
    EXPECT_EQ(error, "problem\n");
    EXPECT_TRUE(child->waitForExit(std::chrono::seconds(10)));
    EXPECT_EQ(child->exitStatus(), 0);
}

TEST(PosixProcessSpawner, StopsAChildThatIgnoresTerminate) {
    PosixProcessSpawner spawner;
    const QString stubborn =
        script(QStringLiteral("stubborn"), "trap '' TERM\necho ready\nwhile :; do :; done\n");
    auto child = spawner.start({stubborn, {}, std::nullopt, false, {}, false});
    ASSERT_TRUE(child);
    const ProcessRead ready = child->read(std::chrono::seconds(10), 100);
    EXPECT_EQ(ready.bytes, "ready\n");
    EXPECT_FALSE(child->waitForExit(std::chrono::milliseconds(20)));
    child->stop(std::chrono::milliseconds(100));
    EXPECT_FALSE(child->running());
    EXPECT_EQ(child->exitStatus(), 128 + SIGKILL);
    EXPECT_EQ(child->read(std::chrono::seconds(1), 100).status, ProcessRead::Status::endOfFile);
}

TEST(PosixProcessSpawner, RefusesMissingAndRelativePrograms) {
    PosixProcessSpawner spawner;
    EXPECT_FALSE(spawner.start({QStringLiteral("/nonexistent/program"), {}, std::nullopt, false, {}, false}));
    EXPECT_FALSE(spawner.start({QStringLiteral("sh"), {}, std::nullopt, false, {}, false}));
    const QString plain = makeTempDir() + QStringLiteral("/plain");
    QFile(plain).open(QIODevice::WriteOnly);
    EXPECT_FALSE(spawner.isExecutableFile(plain));
    EXPECT_FALSE(spawner.start({plain, {}, std::nullopt, false, {}, false}));
    EXPECT_TRUE(spawner.isExecutableFile(QStringLiteral("/bin/sh")));
    EXPECT_FALSE(spawner.isExecutableFile(QStringLiteral("/bin")));
}

TEST(SimProcessSpawner, PlaysScriptsAndMovesItsOwnTimeOnlyWhenWaiting) {
    sim::SimProcessSpawner spawner;
    // The tool prints its arguments back.
    struct EchoingTool final : sim::SimProgram {
        sim::SimProcessRun run(const ProcessLaunch& l) override {
            sim::SimProcessRun run;
            run.output = {"a", l.arguments.join(QLatin1Char(' ')).toUtf8()};
            run.exitStatus = 4;
            return run;
        }
    };
    spawner.install(QStringLiteral("/bin/tool"), std::make_shared<EchoingTool>());
    sim::SimProcessRun hangs;
    hangs.exits = false;
    hangs.ignoresTerminate = true;
    spawner.install(QStringLiteral("/bin/hang"), hangs);
    EXPECT_TRUE(spawner.isExecutableFile(QStringLiteral("/bin/tool")));
    EXPECT_FALSE(spawner.start({QStringLiteral("/bin/none"), {}, std::nullopt, false, {}, false}));

    const Duration start = spawner.now();
    auto tool =
        spawner.start({QStringLiteral("/bin/tool"), {QStringLiteral("x")}, std::nullopt, false, {}, false});
    EXPECT_EQ(tool->read(std::chrono::seconds(5), 16).bytes, "a");
    EXPECT_EQ(tool->read(std::chrono::seconds(5), 16).bytes, "x");
    EXPECT_EQ(tool->read(std::chrono::seconds(5), 16).status, ProcessRead::Status::endOfFile);
    EXPECT_EQ(tool->exitStatus(), 4);
    EXPECT_EQ(spawner.now(), start);

    auto hang = spawner.start({QStringLiteral("/bin/hang"), {}, std::nullopt, true, "in", false});
    EXPECT_TRUE(hang->writeInput("put"));
    EXPECT_EQ(hang->read(std::chrono::seconds(90), 16).status, ProcessRead::Status::timedOut);
    EXPECT_EQ(spawner.now(), start + std::chrono::seconds(90));
    hang->stop(std::chrono::milliseconds(200));
    EXPECT_EQ(hang->exitStatus(), 128 + SIGKILL);
    const auto launches = spawner.launches();
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_EQ(launches[2].input, "input");
    EXPECT_TRUE(launches[2].terminated && launches[2].killed);
}

} // namespace zv::test
