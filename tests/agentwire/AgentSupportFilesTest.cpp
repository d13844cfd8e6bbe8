#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentSocket.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zv::wire {

namespace detail_AgentSupportFilesTest {
std::string tempDir() {
    return QFile::encodeName(test::makeTempDir(QStringLiteral("agent"))).toStdString();
}

void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

const uid_t kOtherUser = ::geteuid() == 65534 ? 65533 : 65534;

TEST(AgentTokenFile, ReadsOnlyATrustedSixteenByteFile) {
    const std::string dir = tempDir();
    const std::string token = agentPfad(dir, kAgentTokenFileName);

    EXPECT_EQ(agentTokenLesen(token).error(), AgentWireError::tokenMissing());

    writeFile(token, "0123456789abcdef", 0600);
    EXPECT_EQ(agentTokenLesen(token).value_or(""), "0123456789abcdef");

    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"mode 0644", [&] { writeFile(token, "0123456789abcdef", 0644); }},
        {"17 bytes", [&] { writeFile(token, "0123456789abcdefX", 0600); }},
        {"15 bytes", [&] { writeFile(token, "0123456789abcde", 0600); }},
        {"other owner",
         [&] {
             writeFile(token, "0123456789abcdef", 0600);
             // Only root can hand a file to another user.
             if (::chown(token.c_str(), kOtherUser, kOtherUser) != 0)
                 ::chmod(token.c_str(), 0644);
         }},
        {"symbolic link",
         [&] {
             writeFile(dir + "/real", "0123456789abcdef", 0600);
             (void)::symlink((dir + "/real").c_str(), token.c_str());
         }},
        {"directory", [&] { ::mkdir(token.c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(token.c_str());
        ::rmdir(token.c_str());
        c.prepare();
        EXPECT_EQ(agentTokenLesen(token).error(), AgentWireError::tokenUntrusted());
    }
}

TEST(AgentTokenFile, SichernKeepsAValidTokenAndReplacesAnyOther) {
    const std::string dir = tempDir();
    const std::string token = agentPfad(dir, kAgentTokenFileName);

    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"mode 0644", [&] { writeFile(token, "0123456789abcdef", 0644); }},
        {"17 bytes", [&] { writeFile(token, "0123456789abcdefX", 0600); }},
        {"symbolic link",
         [&] {
             writeFile(dir + "/real", "0123456789abcdef", 0600);
             (void)::symlink((dir + "/real").c_str(), token.c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(token.c_str());
        c.prepare();
        auto made = agentTokenSichern(token);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->size(), 16u);
        EXPECT_EQ(readFile(token), *made);
        EXPECT_EQ(modeOf(token), 0600u | S_IFREG);
        EXPECT_NE(*made, "0123456789abcdef");
        // A valid token survives the next call unchanged.
        EXPECT_EQ(agentTokenSichern(token).value_or(""), *made);
    }
    // The link's target was never written through.
    EXPECT_EQ(readFile(dir + "/real"), "0123456789abcdef");

    // No temporary files are left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries += e.path().filename().string().starts_with("agent.token.tmp-") ? 1 : 0;
    EXPECT_EQ(entries, 0);

    // The parent folder is created owner-only when it is missing.
    const std::string nested = dir + "/a/b";
    ASSERT_TRUE(agentTokenSichern(nested + "/agent.token"));
    EXPECT_EQ(modeOf(nested), 0700u | S_IFDIR);
}

TEST(AgentPathHardening, TightensOwnFoldersAndRefusesEverythingElse) {
    const std::string dir = tempDir();

    const std::string loose = dir + "/loose";
    ::mkdir(loose.c_str(), 0755);
    ASSERT_TRUE(agentVerzeichnisHaerten(loose));
    EXPECT_EQ(modeOf(loose), 0700u | S_IFDIR);

    const std::string created = dir + "/x/y/z";
    ASSERT_TRUE(agentVerzeichnisHaerten(created));
    EXPECT_EQ(modeOf(created), 0700u | S_IFDIR);
    EXPECT_EQ(modeOf(dir + "/x"), 0700u | S_IFDIR);

    const std::string file = dir + "/file";
    writeFile(file, "x", 0600);
    const std::string link = dir + "/link";
    (void)::symlink(loose.c_str(), link.c_str());
    const std::string foreign = dir + "/foreign";
    ::mkdir(foreign.c_str(), 0755);
    std::vector<std::string> refused{file, link};
    // Only root can hand a folder to another user.
    const bool foreignOwned = ::chown(foreign.c_str(), kOtherUser, kOtherUser) == 0;
    if (foreignOwned)
        refused.push_back(foreign);
    for (const auto& p : refused) {
        SCOPED_TRACE(p);
        EXPECT_EQ(agentVerzeichnisHaerten(p).error(), AgentPathHardeningError::unsafePath);
        EXPECT_EQ(agentVerzeichnisPruefen(p).error(), AgentPathHardeningError::unsafePath);
    }
    if (foreignOwned) {
        EXPECT_EQ(modeOf(foreign), 0755u | S_IFDIR); // never loosened or touched
    }
    EXPECT_EQ(agentVerzeichnisPruefen(dir + "/none").error(), AgentPathHardeningError::missing);
    EXPECT_TRUE(agentVerzeichnisPruefen(loose));

    // Creation below a regular file fails.
    EXPECT_EQ(agentVerzeichnisHaerten(file + "/sub").error(), AgentPathHardeningError::createFailed);

    EXPECT_TRUE(agentDateiPruefen(file, 0600));
    EXPECT_TRUE(agentDateiPruefen(file));
    EXPECT_EQ(agentDateiPruefen(file, 0644).error(), AgentPathHardeningError::permissionsFailed);
    EXPECT_EQ(agentDateiPruefen(loose).error(), AgentPathHardeningError::unsafePath);
    EXPECT_EQ(agentDateiPruefen(dir + "/none").error(), AgentPathHardeningError::missing);
}

TEST(AgentSocket, AddressHoldsAtMost103BytesAndReportsThePeer) {
    EXPECT_TRUE(agentSocketAddress(std::string(103, 'a')));
    EXPECT_FALSE(agentSocketAddress(std::string(104, 'a')));
    EXPECT_FALSE(agentSocketAddress(std::string("a\0b", 3)));
    EXPECT_FALSE(agentSocketAddress(""));

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const auto cred = agentPeerCredentials(pair[0]);
    ASSERT_TRUE(cred);
    EXPECT_EQ(cred->pid, ::getpid());
    EXPECT_TRUE(agentPeerIstGleicherNutzer(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(agentPeerCredentials(-1));
}

} // namespace detail_AgentSupportFilesTest
} // namespace zv::wire
