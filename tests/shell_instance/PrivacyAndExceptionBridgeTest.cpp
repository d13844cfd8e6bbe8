// The privacy settings openers, the microphone capture blocker and the exception bridge.

#include "foundation/ExceptionBridge.h"
#include "platform/privacy/linux/DesktopPrivacySettings.h"
#include "platform/privacy/sim/SimPrivacySettings.h"
#include "shell/PrivacyPanes.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

namespace zv::test {

TEST(PrivacyPanes, EachOpenerOpensItsPaneOnce) {
    sim::SimPrivacySettings settings;
    openAccessibilityPrivacySettings(settings);
    openMicrophonePrivacySettings(settings);
    EXPECT_EQ(settings.opened,
              (std::vector<PrivacyPane>{PrivacyPane::accessibility, PrivacyPane::microphone}));

    // The desktop's settings program, whichever is installed; none: nothing to open.
    auto only = [](const char* name) {
        const QString program = QString::fromLatin1(name);
        return QHash<QString, QString>{{program, QStringLiteral("/usr/bin/") + program}};
    };
    using Command = DesktopPrivacySettings::Command;
    EXPECT_EQ(DesktopPrivacySettings::commandFor(PrivacyPane::microphone, only("gnome-control-center")),
              (Command{QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("privacy")}}));
    EXPECT_EQ(DesktopPrivacySettings::commandFor(PrivacyPane::accessibility, only("systemsettings")),
              (Command{QStringLiteral("/usr/bin/systemsettings"), {QStringLiteral("kcm_access")}}));
    EXPECT_FALSE(DesktopPrivacySettings::commandFor(PrivacyPane::accessibility, only("nothing")));
}

TEST(PrivacyPanes, CaptureBlocker) {
    // A program file that is still there, and one that was replaced after it started.
    const QString folder = makeTempDir(QStringLiteral("exe"));
    const QString present = folder + QStringLiteral("/present");
    ASSERT_TRUE(QFile(present).open(QIODevice::WriteOnly));
    const QString presentLink = folder + QStringLiteral("/present-link");
    const QString goneLink = folder + QStringLiteral("/gone-link");
    ASSERT_EQ(::symlink(QFile::encodeName(present).constData(), QFile::encodeName(presentLink).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder + QStringLiteral("/replaced")).constData(),
                        QFile::encodeName(goneLink).constData()),
              0);

    using M = MicrophoneAuthorization;
    struct Case {
        M microphone;
        bool replaced;
        std::optional<CaptureFailure> expected;
    };
    const Case cases[] = {
        {M::authorized, false, std::nullopt},
        {M::notDetermined, false, std::nullopt},
        {M::denied, false, CaptureFailure::permissionDenied},
        {M::restricted, false, CaptureFailure::permissionDenied},
        {M::authorized, true, CaptureFailure::restartRequired},
        {M::denied, true, CaptureFailure::restartRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.microphone) << c.replaced);
        sim::SimPrivacySettings settings;
        settings.microphone = c.microphone;
        EXPECT_EQ(microphoneCaptureBlocker(settings, c.replaced ? goneLink : presentLink), c.expected);
    }
}

TEST(ExceptionBridge, TurnsAThrownExceptionIntoAnError) {
    BridgedError error;
    EXPECT_TRUE(performCatchingException([] {}, &error));

    EXPECT_FALSE(performCatchingException([] { throw std::runtime_error("Gerät belegt"); }, &error));
    EXPECT_EQ(error.domain, QStringLiteral("at.qelto.zelvan.zodi"));
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ(error.description, QStringLiteral("Gerät belegt"));
    EXPECT_EQ(error.name, QStringLiteral("std::runtime_error"));

    // Without a message the description is the exception's name.
    EXPECT_FALSE(performCatchingException([] { throw std::bad_alloc(); }, &error));
    EXPECT_EQ(error.name, QStringLiteral("std::bad_alloc"));
    EXPECT_FALSE(error.description.isEmpty());

    // No place for the error: only the answer.
    EXPECT_FALSE(performCatchingException([] { throw std::logic_error("x"); }));
}

} // namespace zv::test
