// The component gallery in a real X11 window: QTest clicks and keys on the shared controls, and
// the calls they make recorded by the gallery's model.

#include "XInput.h"
#include "app/Application.h"
#include "components/HotkeyCaptureController.h"
#include "components/MainShortcutFieldModel.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/ComponentGalleryModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_GalleryDesktopTest {

class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        ZV_REQUIRE_DESKTOP();
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        ASSERT_TRUE(app->showComponentGallery(false));
        window = app->componentGallery();
        ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
        window->requestActivate();
        ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    }
    void TearDown() override {
        if (app)
            app->stop();
    }

    ComponentGalleryModel& model() { return app->componentGalleryModel(); }
    // By object name in the item tree (delegates are not QObject children of their views).
    static QQuickItem* find(QQuickItem* in, const QString& name) {
        if (in->objectName() == name)
            return in;
        for (QQuickItem* child : in->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* item(const QString& name) {
        QQuickItem* found = find(window->contentItem(), name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QPoint centre(QQuickItem* it) {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }
    void click(const QString& name) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(item(name)));
        scheduler().settle();
    }
    // Real input reaches the window through the X server: wait for its effect.
    bool until(const std::function<bool()>& condition) { return scheduler().pumpUntil(condition); }

    std::unique_ptr<Application> app;
    QQuickWindow* window = nullptr;
};

} // namespace detail_GalleryDesktopTest

using detail_GalleryDesktopTest::Gallery;

TEST_F(Gallery, ToggleSegmentsChoiceAndChips) {
    click(QStringLiteral("galleryToggle"));
    ASSERT_TRUE(until([&] { return !model().toggleOn(); }));
    click(QStringLiteral("segment2"));
    ASSERT_TRUE(until([&] { return model().segment() == 2; }));
    click(QStringLiteral("choiceEnhanced"));
    ASSERT_TRUE(until([&] { return model().choice() == 1; }));

    QQuickItem* chip = item(QStringLiteral("chip-Englisch"));
    QQuickItem* remove = find(chip, QStringLiteral("removeChip"));
    ASSERT_TRUE(remove);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(remove));
    ASSERT_TRUE(until([&] { return !model().chips().contains(QStringLiteral("Englisch")); }));
    EXPECT_EQ(model().calls(), (QStringList{QStringLiteral("toggle:aus"), QStringLiteral("segment:2"),
                                            QStringLiteral("choice:1"), QStringLiteral("remove:Englisch")}));
}

TEST_F(Gallery, TheAddFieldSubmitsWithReturn) {
    click(QStringLiteral("galleryAddField"));
    for (const char c : {'W', 'o', 'r', 't'})
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return model().chips().contains(QStringLiteral("Wort")); }));
    EXPECT_EQ(model().calls().last(), QStringLiteral("add:Wort"));
    EXPECT_TRUE(item(QStringLiteral("galleryAddField"))->property("text").toString().isEmpty());
}

TEST_F(Gallery, TheTooltipShowsAfterItsRestAndTheConfirmationIconAfterAClick) {
    QQuickItem* copy = item(QStringLiteral("copyButton"));
    QTest::mouseMove(window, centre(copy));
    ASSERT_TRUE(until([&] { return copy->property("hovered").toBool(); }));
    QObject* tip = nullptr;
    for (QObject* child : copy->findChildren<QObject*>())
        if (child->property("showing").isValid())
            tip = child;
    ASSERT_TRUE(tip);
    scheduler().advance(std::chrono::milliseconds(174));
    EXPECT_FALSE(tip->property("showing").toBool());
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(tip->property("showing").toBool());

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(copy));
    ASSERT_TRUE(until([&] { return copy->property("confirmed").toBool(); }));
    EXPECT_EQ(model().calls().last(), QStringLiteral("copy"));
    scheduler().advance(std::chrono::milliseconds(1400));
    EXPECT_FALSE(copy->property("confirmed").toBool());
}

TEST_F(Gallery, PopoverAndScrimCloseWithEscape) {
    click(QStringLiteral("galleryInfo"));
    QQuickItem* info = item(QStringLiteral("galleryInfo"));
    ASSERT_TRUE(until([&] { return info->property("isOpen").toBool(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return !info->property("isOpen").toBool(); }));

    click(QStringLiteral("scrimButton"));
    ASSERT_TRUE(until([&] { return model().scrimShown(); }));
    // A click on the card itself does not dismiss; Escape does.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(item(QStringLiteral("card"))));
    scheduler().settle();
    EXPECT_TRUE(model().scrimShown());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return !model().scrimShown(); }));
    // A click on the dimmed area left of the card dismisses too.
    click(QStringLiteral("scrimButton"));
    ASSERT_TRUE(until([&] { return model().scrimShown(); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, window->height() / 2));
    ASSERT_TRUE(until([&] { return !model().scrimShown(); }));
}

TEST_F(Gallery, TheAnnouncementCardPagesWithItsButtonsAndKeys) {
    QQuickItem* card = item(QStringLiteral("galleryAnnouncement"));
    auto* cardModel = card->property("model").value<QObject*>();
    ASSERT_TRUE(cardModel);
    QQuickItem* primary = nullptr;
    for (QQuickItem* candidate : card->findChildren<QQuickItem*>(QStringLiteral("primaryButton")))
        if (candidate->isVisible())
            primary = candidate;
    ASSERT_TRUE(primary);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(primary));
    ASSERT_TRUE(until([&] { return cardModel->property("pageIndex").toInt() == 1; }));
    card->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(until([&] { return cardModel->property("pageIndex").toInt() == 2; }));
    QTest::keyClick(window, Qt::Key_Right);
    scheduler().settle();
    EXPECT_EQ(cardModel->property("pageIndex").toInt(), 2) << "the last page ignores the right arrow";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return model().calls().contains(QStringLiteral("announcement:dismiss")); }));
}

} // namespace zv::test

namespace zv::test {

// The Menu key is Fn to the key tap; QTest's key events carry no X keycode, so the keys go through
// the X server as the user's would.
TEST_F(Gallery, TheAssistantFieldRefusesTheMenuKeyAsTakenAndStoresAChord) {
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    SettingsStore& settings = app->settings();
    const DictationShortcut before = settings.assistantShortcut();
    HotkeyRecorderModel* recorder = app->mainShortcutFields().assistant()->recorder();
    const auto stored = [&] {
        app->userDefaults().flush();
        UserDefaults reopened(app->userDefaults().path());
        const std::optional<QByteArray> bytes = reopened.dataValue(SettingsKey::assistantShortcut);
        return bytes ? decodeShortcut(*bytes) : std::nullopt;
    };
    const std::optional<DictationShortcut> storedBefore = stored();

    click(QStringLiteral("assistantShortcutField"));
    ASSERT_TRUE(until([&] { return recorder->controller()->isRecording(); }));
    ASSERT_TRUE(keys.key("Menu", true));
    ASSERT_TRUE(keys.key("Menu", false));
    ASSERT_TRUE(until([&] {
        return recorder->statusText() == QStringLiteral("Bereits anders belegt: Menü");
    })) << recorder->statusText().toStdString();
    QQuickItem* status =
        find(item(QStringLiteral("assistantShortcutField")), QStringLiteral("recorderStatus"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Bereits anders belegt: Menü"));
    // The refusal turns red (its colour is read where the palette is), and the field grows to
    // hold it on one line instead of letting it run past its edge.
    EXPECT_EQ(status->property("state").toString(), QStringLiteral("rejected"));
    EXPECT_FALSE(logs().containsAnywhere(QStringLiteral("TypeError")));
    ASSERT_TRUE(keys.key("a", true));
    ASSERT_TRUE(keys.key("a", false));
    ASSERT_TRUE(until([&] {
        return recorder->statusText() == QStringLiteral("Dieser Shortcut ist nicht erlaubt: A");
    })) << recorder->statusText().toStdString();
    QQuickItem* field = item(QStringLiteral("assistantShortcutField"));
    const double statusWidth = status->property("implicitWidth").toDouble();
    EXPECT_GT(statusWidth + 24, 180) << "a refusal longer than the field at rest";
    EXPECT_GE(field->width() + 0.5, statusWidth + 24);
    EXPECT_LE(statusWidth, status->width() + 0.5);
    EXPECT_EQ(settings.assistantShortcut(), before);
    EXPECT_EQ(stored(), storedBefore);
    scheduler().advance(HotkeyCaptureController::kRejectionShown);
    EXPECT_FALSE(recorder->controller()->isRecording()) << "at rest 3 s later";

    click(QStringLiteral("assistantShortcutField"));
    ASSERT_TRUE(until([&] { return recorder->controller()->isRecording(); }));
    keys.key("Control_L", true);
    keys.key("k", true);
    keys.key("k", false);
    keys.key("Control_L", false);
    ASSERT_TRUE(until([&] { return settings.assistantShortcut().display == QStringLiteral("⌃K"); }));
    EXPECT_FALSE(recorder->controller()->isRecording());
    const std::optional<DictationShortcut> chord = stored();
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->display, QStringLiteral("⌃K"));
}

} // namespace zv::test
