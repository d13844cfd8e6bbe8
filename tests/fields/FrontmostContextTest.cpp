#include "FieldFixture.h"

#include "fields/FrontmostContext.h"
#include "shell/FrontApplication.h"

#include <QTemporaryDir>

namespace zv::test {

namespace detail_FrontmostContextTest {
AppContextMap sampleMap() {
    auto map = AppContextMap::decode(R"({"schema_version": 3,
        "browsers": ["chromium", "chromium", "firefox", "com.apple.Safari"],
        "byBundleId": {"thunderbird": "email", "chromium": "code"},
        "byUrlHost": {"google.com": "search", "mail.google.com": "email", "localhost": "dev"}})");
    EXPECT_TRUE(map);
    return map.value_or(AppContextMap{});
}
} // namespace detail_FrontmostContextTest

TEST(AppContextMap, DecodingIsAllOrNothing) {
    const AppContextMap map = detail_FrontmostContextTest::sampleMap();
    EXPECT_EQ(map.schemaVersion, 3);
    EXPECT_EQ(map.browsers.size(), 3);
    for (const char* broken : {
             R"({"schema_version": 1, "browsers": [], "byBundleId": {}})",
             R"({"schema_version": 1.5, "browsers": [], "byBundleId": {}, "byUrlHost": {}})",
             R"({"schema_version": 1, "browsers": [7], "byBundleId": {}, "byUrlHost": {}})",
             R"({"schema_version": 1, "browsers": [], "byBundleId": {"a": 1}, "byUrlHost": {}})",
             R"([1, 2])",
             "not json",
         })
        EXPECT_FALSE(AppContextMap::decode(broken)) << broken;

    QTemporaryDir dir;
    EXPECT_EQ(AppContextMap::load(dir.filePath(QStringLiteral("missing.json"))), AppContextMap{});
    // The shipped table decodes.
    QFile shipped(AppContextMap::resourcePath());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_TRUE(AppContextMap::decode(shipped.readAll()));
}

TEST(AppContextMap, HostSuffixLookup) {
    const AppContextMap map = detail_FrontmostContextTest::sampleMap();
    const struct {
        const char* host;
        std::optional<QString> category;
    } cases[] = {
        {"MAIL.Google.COM", QStringLiteral("email")},
        {"drive.google.com", QStringLiteral("search")},
        {"a.b.google.com.", QStringLiteral("search")},
        {"google.com", QStringLiteral("search")},
        {"localhost", std::nullopt},
        {"example.org", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.hostCategory(QString::fromLatin1(c.host)), c.category) << c.host;
    // A browser is known by its page only, whatever its bundle entry says.
    EXPECT_EQ(map.category(QStringLiteral("chromium"), std::nullopt), std::nullopt);
    EXPECT_EQ(map.category(QStringLiteral("chromium"), QStringLiteral("mail.google.com")),
              QStringLiteral("email"));
    EXPECT_EQ(map.category(QStringLiteral("thunderbird"), std::nullopt), QStringLiteral("email"));
    EXPECT_EQ(map.category(std::nullopt, QStringLiteral("mail.google.com")), std::nullopt);
    EXPECT_TRUE(FrontmostContextReader::emailCategories().contains(QStringLiteral("email")));
}

class FrontmostContextTest : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        reader = std::make_unique<FrontmostContextReader>(*fx, detail_FrontmostContextTest::sampleMap());
        browserApp = desktop->addApplication(200, QStringLiteral("chromium"));
        const auto w = desktop->addWindow(200, QStringLiteral("Mail"));
        page = desktop->addWebArea(w, QStringLiteral("https://Mail.Google.com/u/0"));
        pageField = desktop->addTextField(page, QString());
        desktop->focus(pageField);
    }
    std::unique_ptr<FrontmostContextReader> reader;
    sim::SimDesktop::Id browserApp = 0, page = 0, pageField = 0;
};

// As a dictation reads them: the application in front, the host of its page (the edit overrides'
// key) and its category.
TEST_F(FrontmostContextTest, BrowserCategoryComesFromThePageHost) {
    FrontApplication front(FrontApplication::Services{.context = reader.get(), .fields = &*fx});
    const auto categoryOf = front.contextCategoryReader();
    ASSERT_TRUE(categoryOf);
    auto app = front.frontmostOther();
    ASSERT_TRUE(app);
    EXPECT_EQ(front.pageHost(*app), QStringLiteral("mail.google.com"));
    EXPECT_EQ(categoryOf->categoryOf(*app), QStringLiteral("email"));
    EXPECT_EQ(reader->warmedPIDs().at(200),
              FrontmostContextReader::AccessibilityActivation::enhancedUserInterface);

    // No readable page: no category, even though the bundle table names the browser.
    desktop->unset(page, QStringLiteral("AXURL"));
    EXPECT_EQ(front.pageHost(*app), std::nullopt);
    EXPECT_EQ(categoryOf->categoryOf(*app), std::nullopt);

    desktop->setFrontmost(100);
    app = front.frontmostOther();
    ASSERT_TRUE(app);
    EXPECT_EQ(front.pageHost(*app), std::nullopt) << "not a browser";
    EXPECT_EQ(categoryOf->categoryOf(*app), std::nullopt);
    desktop->setApplicationInfo(100,
                                [](RunningApplication& a) { a.bundleId = QStringLiteral("thunderbird"); });
    EXPECT_EQ(categoryOf->categoryOf(*front.frontmostOther()), QStringLiteral("email"));
    EXPECT_EQ(reader->contextCategory(*desktop->runningApplication(100)), QStringLiteral("email"));
}

TEST_F(FrontmostContextTest, ActivationFallsBackAndRestoreUndoesOnlyWhatWasSet) {
    desktop->setWriteError(browserApp, QStringLiteral("AXEnhancedUserInterface"), ax::kAttributeUnsupported);
    const auto safari = desktop->addApplication(300, QStringLiteral("com.apple.Safari"));
    const auto firefox = desktop->addApplication(400, QStringLiteral("firefox"));
    desktop->clearCalls();
    reader->prewarm();
    EXPECT_EQ(reader->warmedPIDs().size(), 1u);
    EXPECT_EQ(reader->warmedPIDs().at(200),
              FrontmostContextReader::AccessibilityActivation::manualAccessibility);
    EXPECT_EQ(desktop->get(browserApp, QStringLiteral("AXManualAccessibility")), AXValue(true));
    EXPECT_FALSE(desktop->get(safari, QStringLiteral("AXEnhancedUserInterface")));
    EXPECT_FALSE(desktop->get(safari, QStringLiteral("AXManualAccessibility")));
    EXPECT_FALSE(desktop->get(firefox, QStringLiteral("AXEnhancedUserInterface")));
    EXPECT_FALSE(desktop->get(firefox, QStringLiteral("AXManualAccessibility")));

    reader->restore();
    EXPECT_TRUE(reader->warmedPIDs().empty());
    EXPECT_EQ(desktop->get(browserApp, QStringLiteral("AXManualAccessibility")), AXValue(false));
    EXPECT_EQ(desktop->calls().filter(QStringLiteral("set AXEnhancedUserInterface")).size(), 1);
}

TEST_F(FrontmostContextTest, ObserverIsRegisteredOnceAndAgainAfterRestore) {
    // A browser that refuses both switches is never recorded, so every activation tries again.
    auto stubborn = [this](std::int64_t pid) {
        const auto id = desktop->addApplication(pid, QStringLiteral("chromium"));
        desktop->setWriteError(id, QStringLiteral("AXEnhancedUserInterface"), ax::kAttributeUnsupported);
        desktop->setWriteError(id, QStringLiteral("AXManualAccessibility"), ax::kAttributeUnsupported);
    };
    auto attemptsOnActivation = [this](std::int64_t pid) {
        desktop->clearCalls();
        Q_EMIT desktop->applicationActivated(pid);
        return desktop->calls().filter(QStringLiteral("set AXEnhancedUserInterface")).size();
    };
    reader->prewarm();
    reader->prewarm();
    EXPECT_TRUE(reader->isObserving());
    stubborn(500);
    EXPECT_EQ(attemptsOnActivation(500), 1);
    EXPECT_TRUE(reader->warmedPIDs().contains(200));
    EXPECT_FALSE(reader->warmedPIDs().contains(500));

    reader->restore();
    EXPECT_FALSE(reader->isObserving());
    EXPECT_EQ(attemptsOnActivation(500), 0);

    reader->prewarm();
    EXPECT_TRUE(reader->isObserving());
    EXPECT_EQ(attemptsOnActivation(500), 1);
}

} // namespace zv::test
