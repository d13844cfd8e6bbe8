#include "networking/BrowserSignIn.h"

#include <gtest/gtest.h>

namespace zv {

TEST(BrowserSignInTest, ChallengeMatchesRfc7636Vector) {
    EXPECT_EQ(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const auto verifier = makeCodeVerifier();
    ASSERT_TRUE(verifier);
    EXPECT_EQ(verifier->size(), 43);
    EXPECT_FALSE(verifier->contains(QLatin1Char('=')) || verifier->contains(QLatin1Char('+')) ||
                 verifier->contains(QLatin1Char('/')));
    const auto state = makeAuthState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(isHandoffToken(*state));
    EXPECT_EQ(*state, state->toLower());
    EXPECT_NE(makeAuthState(), state);
}

TEST(BrowserSignInTest, SignInPageAddress) {
    EXPECT_EQ(signInPageAddress(QStringLiteral("https://web.example"), QStringLiteral("/en/"), true,
                                QStringLiteral("s"), QStringLiteral("c")),
              QStringLiteral("https://web.example/en/register.php?state=s&code_challenge=c"));
    EXPECT_EQ(signInPageAddress(QStringLiteral("https://web.example"), QStringLiteral("/"), false,
                                QStringLiteral("s"), QStringLiteral("c")),
              QStringLiteral("https://web.example/login.php?state=s&code_challenge=c"));
}

TEST(BrowserSignInTest, ParsesCallbacks) {
    const QString code = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    const QString state = QStringLiteral("ffffffffffffffffffffffffffffffff");
    using Handoff = AuthCallback::Handoff;
    struct Row {
        QString url;
        std::optional<AuthCallback::Value> expected;
    };
    const Row rows[] = {
        {QStringLiteral("ZELVANTONE://LOGIN?x=1"), AuthCallback::Login{}},
        {QStringLiteral("zelvantone://auth?code=%1&state=%2").arg(code, state), Handoff{code, state}},
        {QStringLiteral("ZelvanTone://Auth?state=%2&code=%1").arg(code, state), Handoff{code, state}},
        {QStringLiteral("zelvantone://auth?code=%1&state").arg(code), Handoff{code, std::nullopt}},
        {QStringLiteral("zelvantone://auth?code=%1").arg(code), Handoff{code, std::nullopt}},
        {QStringLiteral("zelvantone://auth?code=%1&code=zz").arg(code), Handoff{code, std::nullopt}},
        {QStringLiteral("zelvantone://auth?code=%1&state=").arg(code), std::nullopt},
        {QStringLiteral("zelvantone://auth?code=%1&state=%2").arg(code, state.left(31)), std::nullopt},
        {QStringLiteral("zelvantone://auth?Code=%1").arg(code), std::nullopt},
        {QStringLiteral("zelvantone://auth?code=%1a").arg(code), std::nullopt},
        {QStringLiteral("zelvantone://auth?code=%1").arg(code.left(31) + QChar(0xFF11)), std::nullopt},
        {QStringLiteral("zelvantone://auth?code=%1").arg(code.left(31) + QLatin1Char('g')), std::nullopt},
        {QStringLiteral("zelvantone://auth"), std::nullopt},
        {QStringLiteral("zelvantone://other?code=%1").arg(code), std::nullopt},
        {QStringLiteral("https://auth?code=%1").arg(code), std::nullopt},
        {QStringLiteral("zelvantone:auth"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        EXPECT_EQ(AuthCallback::parse(QUrl(row.url)), row.expected);
    }
}

} // namespace zv

namespace zv {
TEST(BrowserSignInTest, CallbackFromCommandLine) {
    EXPECT_EQ(callbackURLFromArguments({QStringLiteral("ZelvanVoice"), QStringLiteral("--x"),
                                        QStringLiteral("zelvantone://auth?code=1")}),
              QUrl(QStringLiteral("zelvantone://auth?code=1")));
    EXPECT_EQ(callbackURLFromArguments({QStringLiteral("zelvantone://login")}), std::nullopt); // program name
}
} // namespace zv
