#include "foundation/AtomicFile.h"
#include "platform/systeminfo/linux/LinuxSystemInfo.h"
#include "platform/systeminfo/sim/SimSystemInfo.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

TEST(LinuxSystemInfo, ReadsOsReleaseAndTheDmiModel) {
    const QString dir = test::makeTempDir();
    ASSERT_TRUE(
        writeFileAtomically(dir + QStringLiteral("/os-release"),
                            "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                            "VERSION_ID='12'\nID=debian\n"));
    ASSERT_TRUE(writeFileAtomically(dir + QStringLiteral("/sys_vendor"), "LENOVO\n"));
    ASSERT_TRUE(writeFileAtomically(dir + QStringLiteral("/product_name"), "ThinkPad X1\n"));
    const LinuxSystemInfo info(dir + QStringLiteral("/os-release"), dir);
    EXPECT_EQ(info.osName(), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(info.osVersion(), QStringLiteral("12"));
    EXPECT_EQ(info.model(), QStringLiteral("LENOVO ThinkPad X1"));

    const LinuxSystemInfo missing(dir + QStringLiteral("/nothing"), dir + QStringLiteral("/nothing"));
    EXPECT_TRUE(missing.osName().isEmpty());
    EXPECT_TRUE(missing.model().isEmpty());
}

TEST(LinuxSystemInfo, ParsesOsReleaseQuoting) {
    const auto values = LinuxSystemInfo::parseOsRelease("# a comment\n"
                                                        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                                        "NAME='Debian GNU/Linux'\n"
                                                        "VERSION_ID=\"12\"\n"
                                                        "ID=debian\n"
                                                        "QUOTED=\"say \\\"hi\\\" \\\\ now\"\n"
                                                        "not a pair\n"
                                                        "=novalue\n"
                                                        "EMPTY=\n");
    EXPECT_EQ(values.value(QStringLiteral("PRETTY_NAME")), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(values.value(QStringLiteral("NAME")), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(values.value(QStringLiteral("VERSION_ID")), QStringLiteral("12"));
    EXPECT_EQ(values.value(QStringLiteral("ID")), QStringLiteral("debian"));
    EXPECT_EQ(values.value(QStringLiteral("QUOTED")), QStringLiteral("say \"hi\" \\ now"));
    EXPECT_TRUE(values.contains(QStringLiteral("EMPTY")));
    EXPECT_EQ(values.size(), 6);
}

// Which displays draw OpenGL on the processor: a machine without a render node always does;
// with one, an X server that offers no direct rendering (a virtual one) still does.
TEST(LinuxSystemInfo, TellsWhenOpenGLCouldOnlyBeDrawnInSoftware) {
    const QString noDevices = test::makeTempDir();
    const QString withNode = test::makeTempDir();
    ASSERT_TRUE(writeFileAtomically(withNode + QStringLiteral("/renderD128"), ""));
    ASSERT_TRUE(writeFileAtomically(noDevices + QStringLiteral("/card0"), ""));
    struct Case {
        QString dri;
        std::optional<bool> direct;
        bool software;
    };
    const Case cases[] = {
        {noDevices, true, true},         // a card without a render node: Mesa has nothing to render on
        {withNode, false, true},         // a virtual X server on a machine with a graphics device
        {withNode, true, false},         // a desktop with direct rendering
        {withNode, std::nullopt, false}, // no X server: the render node decides
    };
    struct FixedProbe final : DirectRenderingProbe {
        explicit FixedProbe(std::optional<bool> answer) : answer(answer) {}
        std::optional<bool> directRendering() const override { return answer; }
        std::optional<bool> answer;
    };
    for (const Case& c : cases) {
        const LinuxSystemInfo info(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"), c.dri,
                                   std::make_shared<FixedProbe>(c.direct));
        EXPECT_EQ(info.rendersInSoftware(), c.software)
            << c.dri.toStdString() << " direct " << (c.direct ? int(*c.direct) : -1);
    }
}

} // namespace zv
