// The language selector and its picker: the search, the pool of languages still to add, choosing
// the main language, and the views over the settings.

#include "ControlScene.h"
#include "app/Application.h"
#include "components/LanguagePicker.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_LanguageSelectorTest {

class LanguageSelector : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    }
    void TearDown() override {
        root.reset();
        app->stop();
    }
    SettingsStore& settings() { return app->settings(); }
    LanguageSelectorModel& model() { return app->languageSelector(); }

    QQuickWindow* scene(const QString& body) {
        auto* window = showControlWindow(
            app->qmlEngine(), root,
            QStringLiteral("width: 700; height: 800\nproperty LanguageSelectorModel languageModel"), body,
            {{QStringLiteral("languageModel"), QVariant::fromValue(static_cast<QObject*>(&model()))}});
        if (!window)
            return nullptr;
        settle();
        return window;
    }
    void settle() {
        scheduler().settle();
        QCoreApplication::processEvents();
        if (auto* window = qobject_cast<QQuickWindow*>(root.get()))
            window->grabWindow();
    }
    // By object name in the item tree (delegates and open popovers are no QObject children).
    static QQuickItem* find(QQuickItem* in, const QString& name) {
        if (in->objectName() == name)
            return in;
        for (QQuickItem* child : in->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = find(qobject_cast<QQuickWindow*>(root.get())->contentItem(), name);
        return found ? found : root->findChild<QQuickItem*>(name);
    }
    // Language rows of a picker's list that exist and are shown, by code.
    static QStringList shownRows(QQuickItem* list) {
        QStringList codes;
        const auto walk = [&](auto&& self, QQuickItem* in) -> void {
            for (QQuickItem* child : in->childItems()) {
                if (child->objectName().startsWith(QLatin1String("languageRow-")) && child->isVisible())
                    codes << child->objectName().mid(12);
                self(self, child);
            }
        };
        walk(walk, list);
        return codes;
    }

    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
};

} // namespace detail_LanguageSelectorTest

using detail_LanguageSelectorTest::LanguageSelector;

TEST_F(LanguageSelector, TheSearchMatchesDisplayNamesWithoutCaseButWithAccents) {
    const QStringList all = model().allLanguages();
    ASSERT_EQ(all.size(), 60);
    EXPECT_EQ(languagePicker::filtered(all, QString()), all);
    struct Case {
        const char* query;
        const char* found;
        const char* notFound;
    };
    for (const Case& c : {Case{"DEU", "de", "nl"}, Case{"dän", "da", "de"}, Case{"dan", "", "da"},
                          Case{"nieder", "nl", "de"}, Case{"nl", "", "nl"}}) {
        const QStringList result = languagePicker::filtered(all, QString::fromUtf8(c.query));
        if (*c.found) {
            EXPECT_TRUE(result.contains(QLatin1String(c.found))) << c.query;
        }
        EXPECT_FALSE(result.contains(QLatin1String(c.notFound))) << c.query;
    }
    EXPECT_TRUE(languagePicker::filtered(all, QStringLiteral("  ")).isEmpty()) << "spaces are not trimmed";
    // The pool's own order is kept.
    EXPECT_EQ(languagePicker::filtered({QStringLiteral("nl"), QStringLiteral("de")}, QStringLiteral("e")),
              (QStringList{QStringLiteral("nl"), QStringLiteral("de")}));
}

TEST_F(LanguageSelector, ChoosingTheMainLanguageTakesItOutOfTheAdditionalOnesAndDropsTheOldOne) {
    settings().setMainLanguage(QStringLiteral("de"));
    settings().setAdditionalLanguages({QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("fr")});
    EXPECT_FALSE(model().addPool().contains(QStringLiteral("de")));
    EXPECT_FALSE(model().addPool().contains(QStringLiteral("fr")));
    EXPECT_EQ(model().addPool().size(), 57);

    // The current main language: nothing written.
    QSignalSpy spy(&settings(), &SettingsStore::additionalLanguagesChanged);
    app->userDefaults().remove(SettingsKey::additionalLanguages);
    model().chooseMainLanguage(QStringLiteral("de"));
    EXPECT_FALSE(app->userDefaults().contains(SettingsKey::additionalLanguages));
    EXPECT_EQ(spy.count(), 0);

    model().chooseMainLanguage(QStringLiteral("fr"));
    EXPECT_EQ(settings().mainLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(settings().additionalLanguages(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(app->userDefaults().stringListValue(SettingsKey::additionalLanguages),
              QStringList{QStringLiteral("en")});
    EXPECT_TRUE(model().addPool().contains(QStringLiteral("de"))) << "the old main language is offered again";

    // Another one not among the additional languages: the list is still written back.
    app->userDefaults().remove(SettingsKey::additionalLanguages);
    model().chooseMainLanguage(QStringLiteral("it"));
    EXPECT_EQ(app->userDefaults().stringListValue(SettingsKey::additionalLanguages),
              QStringList{QStringLiteral("en")});

    // Removing takes every entry with the code and keeps the order of the rest.
    settings().setAdditionalLanguages(
        {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("pl"), QStringLiteral("en")});
    model().removeAdditional(QStringLiteral("en"));
    EXPECT_EQ(settings().additionalLanguages(), (QStringList{QStringLiteral("es"), QStringLiteral("pl")}));
    model().addAdditional(QStringLiteral("cy"));
    EXPECT_EQ(settings().additionalLanguages().last(), QStringLiteral("cy"));
}

TEST_F(LanguageSelector, AnUnknownMainLanguageLeavesEveryLanguageToAddAndAFullListDisablesAdding) {
    settings().setMainLanguage(QStringLiteral("xx"));
    settings().setAdditionalLanguages({});
    EXPECT_EQ(model().mainName(), QStringLiteral("XX"));
    EXPECT_EQ(model().addPool().size(), 60);

    settings().setMainLanguage(QStringLiteral("de"));
    QStringList others = model().allLanguages();
    others.removeAll(QStringLiteral("de"));
    settings().setAdditionalLanguages(others);
    EXPECT_FALSE(model().canAdd());

    ASSERT_TRUE(scene(QStringLiteral("LanguageSelector { objectName: \"selector\"; width: 640; "
                                     "languages: languageModel }")));
    QQuickItem* add = item(QStringLiteral("addLanguageToken"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    item(QStringLiteral("selector"))->setProperty("showAddPicker", true);
    settle();
    QQuickItem* picker = item(QStringLiteral("addLanguagePicker"));
    EXPECT_FALSE(picker && picker->isVisible()) << "its popover cannot open";
}

TEST_F(LanguageSelector, TheRowsShowTheSettingsAndThePickerChoosesTheMainLanguage) {
    settings().setMainLanguage(QStringLiteral("de"));
    settings().setAdditionalLanguages({QStringLiteral("en"), QStringLiteral("fr")});
    ASSERT_TRUE(scene(QStringLiteral("LanguageSelector { objectName: \"selector\"; width: 640; "
                                     "languages: languageModel }")));
    QQuickItem* selector = item(QStringLiteral("selector"));
    EXPECT_EQ(item(QStringLiteral("mainLanguageButton"))->property("label").toString(),
              QStringLiteral("Deutsch"));
    EXPECT_TRUE(item(QStringLiteral("languageToken-en")));
    EXPECT_TRUE(item(QStringLiteral("languageToken-fr")));

    selector->setProperty("showMainPicker", true);
    settle();
    QQuickItem* picker = item(QStringLiteral("mainLanguagePicker"));
    ASSERT_TRUE(picker && picker->isVisible());
    EXPECT_EQ(picker->width(), 280);
    EXPECT_EQ(picker->height(), 340);
    auto* search = item(QStringLiteral("languageSearch"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->hasActiveFocus()) << "typing goes straight into the search";
    search->setProperty("text", QStringLiteral("FRANZ"));
    settle();
    EXPECT_EQ(shownRows(picker), QStringList{QStringLiteral("fr")});
    search->setProperty("text", QStringLiteral("qqq"));
    settle();
    EXPECT_TRUE(shownRows(picker).isEmpty());
    EXPECT_TRUE(item(QStringLiteral("languageNoMatches"))->isVisible());

    QMetaObject::invokeMethod(picker, "selected", Q_ARG(QString, QStringLiteral("fr")));
    settle();
    EXPECT_EQ(settings().mainLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(settings().additionalLanguages(), QStringList{QStringLiteral("en")});
    EXPECT_FALSE(selector->property("showMainPicker").toBool());
    EXPECT_EQ(item(QStringLiteral("mainLanguageButton"))->property("label").toString(),
              QStringLiteral("Französisch"));

    // Reopened, the search starts empty.
    selector->setProperty("showMainPicker", true);
    settle();
    EXPECT_TRUE(item(QStringLiteral("languageSearch"))->property("text").toString().isEmpty());
}

TEST_F(LanguageSelector, ALeadingOptionStandsFirstOnlyWhileTheSearchIsEmpty) {
    ASSERT_TRUE(scene(QStringLiteral("LanguagePickerPopover { objectName: \"picker\"; pool: []; "
                                     "leadingLabel: \"Automatisch\" }")));
    EXPECT_TRUE(item(QStringLiteral("languageLeadingRow"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("languageNoMatches"))->isVisible());

    item(QStringLiteral("picker"))
        ->setProperty("pool", QStringList{QStringLiteral("en"), QStringLiteral("de")});
    settle();
    EXPECT_FALSE(item(QStringLiteral("languageNoMatches"))->isVisible());
    EXPECT_EQ(shownRows(item(QStringLiteral("picker"))),
              (QStringList{QStringLiteral("en"), QStringLiteral("de")}))
        << "the pool's order";
    item(QStringLiteral("languageSearch"))->setProperty("text", QStringLiteral("e"));
    settle();
    EXPECT_FALSE(item(QStringLiteral("languageLeadingRow"))->isVisible());
}

} // namespace zv::test
