// The program's steps before its application object: the question about moving into the
// Applications folder in the interface's language, and the line of a take-over that failed.

#include "app/ProgramStart.h"
#include "foundation/UserDefaults.h"
#include "models/Language.h"
#include "platform/installlocation/sim/SimInstallLocation.h"
#include "platform/instance/sim/SimInstances.h"
#include "shell/AppMover.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ProgramStartTest {

struct StartRun {
    QString folder = makeTempDir(QStringLiteral("start"));
    QString defaultsFile = folder + QStringLiteral("/defaults.plist");
    QString diagnostics = folder + QStringLiteral("/Diagnostics");
    std::shared_ptr<sim::SimInstances> instances = std::make_shared<sim::SimInstances>();
    SingleInstance single{instances};
    sim::SimInstallLocation location;
    AppMover mover{location, 1000};
    std::optional<int> exited;
    std::vector<std::optional<DiagFields>> launches;
    std::unique_ptr<ProgramStart> start;

    explicit StartRun(AppUILanguage language) {
        UserDefaults defaults(defaultsFile);
        UILanguage::choose(defaults, language);
        defaults.flush();
        location.folders = {folder + QStringLiteral("/Applications")};
        QDir().mkpath(location.folders.front());
        location.bundle = folder + QStringLiteral("/Downloads/ZelvanVoice");
        QDir().mkpath(location.bundle);
    }
    void run() {
        start = std::make_unique<ProgramStart>(
            ProgramStart::Setup{single, mover, defaultsFile, diagnostics, std::nullopt},
            [this](const std::optional<DiagFields>& log) { launches.push_back(log); },
            [this](int status) { exited = status; });
        start->start();
        scheduler().settle();
    }
    QString log() const {
        QFile file(diagnostics + QStringLiteral("/diag.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace detail_ProgramStartTest

using detail_ProgramStartTest::StartRun;

// The move question comes before the application exists, yet in the language the user chose.
TEST(ProgramStart, TheMoveQuestionSpeaksTheChosenLanguage) {
    struct Case {
        AppUILanguage language;
        const char* message;
        const char* quit;
    };
    for (const Case& c : {Case{AppUILanguage::en, "Move to the Applications folder?", "Quit"},
                          Case{AppUILanguage::de, "In den Programme-Ordner verschieben?", "Beenden"}}) {
        SCOPED_TRACE(c.message);
        StartRun run(c.language);
        run.location.answer = false; // "Beenden"
        run.run();
        ASSERT_EQ(run.location.questions.size(), 1);
        EXPECT_EQ(run.location.questions[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(run.location.questions[0].quitButton, QString::fromUtf8(c.quit));
        EXPECT_EQ(run.exited, 0);
        EXPECT_TRUE(run.launches.empty());
    }
    EXPECT_EQ(QCoreApplication::translate("AppMover", "Beenden"), QStringLiteral("Beenden"))
        << "the table leaves with the start";
}

// A replaced copy that survives every request stays; this start gives way, and the diagnostic
// log tells of the failed take-over although no application was built.
TEST(ProgramStart, AFailedTakeOverIsLoggedBeforeThisCopyGivesWay) {
    StartRun run(AppUILanguage::de);
    sim::SimInstances::Copy stubborn{{900, 4000, true}};
    stubborn.quitsWhenAsked = false;
    stubborn.diesWhenForced = false;
    run.instances->copies.push_back(stubborn);
    run.run();
    scheduler().advance(SingleInstance::kGracefulWait + SingleInstance::kForcedWait +
                        std::chrono::milliseconds(100));
    EXPECT_EQ(run.exited, 0);
    EXPECT_TRUE(run.launches.empty());
    EXPECT_TRUE(run.location.questions.isEmpty());
    const QString log = run.log();
    const qsizetype at = log.indexOf(QStringLiteral("app.instance_takeover"));
    ASSERT_GE(at, 0) << log.toStdString();
    const QString line = log.mid(at, log.indexOf(u'\n', at) - at);
    EXPECT_TRUE(line.contains(QStringLiteral("n=1"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("ok=0"))) << line.toStdString();

    // A take-over that ended the older copy hands its line to the application it launches.
    StartRun replaced(AppUILanguage::de);
    replaced.location.bundle = replaced.location.folders.front() + QStringLiteral("/ZelvanVoice");
    QDir().mkpath(replaced.location.bundle);
    replaced.instances->copies.push_back({{900, 4000, true}});
    replaced.run();
    scheduler().advance(SingleInstance::kGracefulWait);
    ASSERT_EQ(replaced.launches.size(), 1u);
    EXPECT_EQ(replaced.launches[0], (DiagFields{{QStringLiteral("n"), QStringLiteral("1")},
                                                {QStringLiteral("ok"), QStringLiteral("1")}}));
    EXPECT_EQ(replaced.exited, std::nullopt);
    EXPECT_TRUE(replaced.log().isEmpty()) << "written by the application, once its log is open";
}

} // namespace zv::test
