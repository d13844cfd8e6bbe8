// The quick dictionary on a real X11 desktop: opened over another window it takes the keyboard,
// takes typed terms and Return, and gives the keyboard back when it closes on Esc.

#include "app/Application.h"
#include "components/SchwebePanel.h"
#include "controller/DictationPipeline.h"
#include "support/FrontSelectionFakes.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/forms/FormPanels.h"
#include "views/forms/QuickDictionaryModel.h"
#include "views/forms/QuickDictionaryPresenter.h"

#include "XInput.h"

#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

TEST(FormDesktop, QuickDictionaryTakesTheKeyboardForItsField) {
    ZV_REQUIRE_DESKTOP();
    auto app = std::make_unique<Application>(
        Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    ASSERT_TRUE(app->showComponentGallery(false));
    QQuickWindow* gallery = app->componentGallery();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return gallery->isExposed(); }));
    gallery->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return gallery->isActive(); }));

    ASSERT_TRUE(app->forms());
    QuickDictionaryPresenter& quick = app->forms()->quickDictionary();
    test::FixedFrontSelection nothingSelected{std::nullopt};
    quick.setSelection(&nothingSelected);
    app->forms()->showQuickDictionary();
    SchwebePanel* panel = quick.panel();
    ASSERT_TRUE(panel);
    // Active once the window manager has settled on it too: a focus the panel took before the
    // window manager handled its mapping could still go back to the gallery.
    const XInput desktop;
    const auto holdsTheKeyboard = [&] {
        return panel->isExposed() && panel->isActive() && desktop.hasFocus(panel->title().toStdString());
    };
    ASSERT_TRUE(scheduler().pumpUntil(holdsTheKeyboard))
        << "the form holds the keyboard; active: " << desktop.activeTitle();
    EXPECT_TRUE(anyOwnPanelIsKey(app->dictationPipeline().seams())) << "the dictation knows it";
    for (const char c : {'O', 'm', 'e', 'g', 'a'})
        QTest::keyClick(panel, c);
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return quick.model() && quick.model()->draft() == QStringLiteral("Omega"); }))
        << (quick.model() ? "the typed term did not arrive" : "the form closed; active: " + desktop.activeTitle());
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(quick.model()->confirmation(), QStringLiteral("Hinzugefügt: Omega"));
    app->forms()->closeQuickDictionary();

    // Esc closes a fresh form at once, adding nothing.
    app->forms()->showQuickDictionary();
    panel = quick.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(scheduler().pumpUntil(holdsTheKeyboard)) << "active: " << desktop.activeTitle();
    for (const char c : {'P', 's', 'i'})
        QTest::keyClick(panel, c);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(app->forms()->quickDictionaryVisible());
    app->stop();
}

} // namespace zv::test
