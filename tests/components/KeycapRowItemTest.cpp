// The key cap row draws its caps itself: large caps on a picture, lit or not, and the one cap it
// shows in place of a missing shortcut, size and draw as the ZVKeycap items they stand in for.

#include "components/KeycapRowItem.h"
#include "ControlScene.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_KeycapRowItemTest {

QVariantMap shortcut(std::optional<int> keyCode, quint64 modifiers, bool fn, const QString& display) {
    return {{QStringLiteral("keyCode"), keyCode ? QVariant(*keyCode) : QVariant(-1)},
            {QStringLiteral("modifiers"), modifiers},
            {QStringLiteral("isFnKey"), fn},
            {QStringLiteral("display"), display}};
}

// On a dark picture-like ground: a row, and 100 points below it the caps as ZVKeycap items.
ControlScene capsScene(const QVariantMap& keys, bool compact, bool lit) {
    return controlScene(
        QStringLiteral("width: 600; height: 240; color: \"#2b3a55\""), QStringLiteral(R"(
    property var keys
    property bool small
    property bool shine
    ZVShortcutKeys {
        objectName: "row"
        x: 20; y: 20
        shortcut: keys
        imageGround: true
        compact: small
        capHeight: 40
        spacing: small ? 4 : 7
        lit: shine
        placeholder: "Aufnehmen"
    }
    Row {
        objectName: "reference"
        x: 20; y: 120
        spacing: small ? 4 : 7
        Repeater {
            model: ZVKeyCaps.caps(keys, true).length > 0 ? ZVKeyCaps.caps(keys, true)
                                                         : [{ "kind": ZVKeyCaps.Label, "text": "Aufnehmen" }]
            ZVKeycap {
                required property var modelData
                kind: modelData.kind
                text: modelData.text
                compact: small
                capHeight: 40
                imageGround: true
                hovered: shine
            }
        }
    }
)"),
        {{QStringLiteral("keys"), keys}, {QStringLiteral("small"), compact}, {QStringLiteral("shine"), lit}});
}

} // namespace detail_KeycapRowItemTest

using namespace detail_KeycapRowItemTest;

TEST(KeycapRowItem, DrawsLargeCapsAndAPlaceholderAsKeycapItemsDo) {
    struct Case {
        const char* name;
        QVariantMap keys;
        bool compact, lit;
        int caps;
    };
    const Case cases[] = {
        {"a lone right command", shortcut(54, 0, false, QStringLiteral("⌘")), false, false, 1},
        {"lit", shortcut(54, 0, false, QStringLiteral("⌘")), false, true, 1},
        {"fn", shortcut(std::nullopt, 0, true, QStringLiteral("Fn")), false, false, 1},
        {"control, shift and space", shortcut(49, 0x40000 | 0x20000, false, QStringLiteral("⌃⇧Space")), false,
         false, 3},
        {"a key with a long name", shortcut(36, 0x100000, false, QStringLiteral("⌘Return")), false, false, 2},
        {"no key: large placeholder", shortcut(std::nullopt, 0, false, {}), false, false, 1},
        {"no key: compact placeholder", shortcut(std::nullopt, 0, false, {}), true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = capsScene(c.keys, c.compact, c.lit);
        ASSERT_TRUE(s.root);
        auto* row = s.item<ZVKeycapRow>("row");
        QQuickItem* reference = s.item("reference");
        ASSERT_TRUE(row && reference);
        EXPECT_EQ(row->count(), c.caps);
        EXPECT_DOUBLE_EQ(row->implicitWidth(), reference->implicitWidth());
        EXPECT_DOUBLE_EQ(row->implicitHeight(), reference->implicitHeight());
        const QImage image = s.window->grabWindow();
        const QRect drawn =
            QRectF(10, 10, row->implicitWidth() + 20, row->implicitHeight() + 20).toAlignedRect();
        // The caps draw their texts on their own picture, as compact caps always have, and place
        // their surfaces on whole pixels: within anti-aliasing of the items, never a cap or a text
        // out of place.
        const QImage drawnRow = image.copy(drawn), drawnItems = image.copy(drawn.translated(0, 100));
        int off = 0, worst = 0;
        for (int y = 0; y < drawnRow.height(); ++y)
            for (int x = 0; x < drawnRow.width(); ++x) {
                const QRgb a = drawnRow.pixel(x, y), b = drawnItems.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                off += d > 24 ? 1 : 0;
            }
        EXPECT_LE(worst, 110);
        EXPECT_LT(off, drawnRow.width() * drawnRow.height() / 50);
    }
}

// Rows showing the same shortcut in the same look share one picture of their caps; a row whose
// look or keys change shows the picture of its new state, never the old one.
TEST(KeycapRowItem, ARowShowsThePictureOfItsOwnStateWhenAnotherRowSharesIt) {
    auto s = controlScene(QStringLiteral("width: 300; height: 200; color: \"#2b3a55\""), QStringLiteral(R"(
    property var keys
    property var otherKeys
    property bool shine: false
    ZVShortcutKeys { objectName: "first"; x: 20; y: 20; shortcut: keys; imageGround: true; compact: false; capHeight: 40; lit: shine }
    ZVShortcutKeys { objectName: "second"; x: 20; y: 100; shortcut: otherKeys; imageGround: true; compact: false; capHeight: 40; lit: true }
)"),
                          {{QStringLiteral("keys"), shortcut(54, 0, false, QStringLiteral("⌘"))},
                           {QStringLiteral("otherKeys"), shortcut(54, 0, false, QStringLiteral("⌘"))}});
    ASSERT_TRUE(s.root);
    const auto rows = [&] {
        const QImage image = s.window->grabWindow();
        return std::pair{image.copy(10, 10, 200, 70), image.copy(10, 90, 200, 70)};
    };
    const auto [unlit, lit] = rows();
    EXPECT_NE(unlit, lit) << "a lit row looks lit";

    s.root->setProperty("shine", true);
    EXPECT_EQ(rows().first, lit);
    s.root->setProperty("shine", false);
    EXPECT_EQ(rows().first, unlit);

    s.root->setProperty("keys", shortcut(49, 0x40000, false, QStringLiteral("⌃Space")));
    const QImage other = rows().first;
    EXPECT_NE(other, unlit);
    EXPECT_EQ(s.item<ZVKeycapRow>("first")->count(), 2);
}

} // namespace zv::test
