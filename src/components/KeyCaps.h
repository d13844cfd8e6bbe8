#pragma once
// Key caps: which caps a shortcut is drawn as, what each cap says and how large caps are sized;
// and the texts of the translation and anchor chips.

#include "models/DictationShortcut.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

enum class KeycapKind { label, fn, space, shift };

struct Keycap {
    KeycapKind kind = KeycapKind::label;
    QString text; // for label caps
    bool operator==(const Keycap&) const = default;
};

// The caps of `shortcut`, in order: empty without key and Fn; one label cap for a lone right
// modifier; otherwise the Menu key (for Fn), Strg, Alt, shift, Super as flagged, then the key
// (space, or its name with the leading modifier marks cut off).
std::vector<Keycap> keycapKinds(const DictationShortcut& shortcut);
// What a compact cap reads: "Menü", "Umschalt", its text, "Leertaste" ("space" on a picture).
QString compactKeycapText(const Keycap& cap, bool onImage);
// What a large cap reads: as a compact one, and nothing on the space bar.
QString largeKeycapText(const Keycap& cap);
// A large cap of height h: its fixed width (0: its text decides), minimum width and radius. The
// Menu key is at least square and as wide as its name needs.
struct LargeKeycapMetrics {
    double width = 0;
    double minWidth = 0;
    double radius = 0;
    bool operator==(const LargeKeycapMetrics&) const = default;
};
LargeKeycapMetrics largeKeycapMetrics(KeycapKind kind, double height);
// What assistive technology hears for the row: the shortcut's keys by name (`shortcutLabel`).
QString shortcutAccessibilityLabel(const DictationShortcut& shortcut);

// "→ DE", or "→ Ⅱ" while paused; the description names the language in the interface language.
QString translationChipText(const QString& targetCode, bool paused);
QString translationChipDescription(const QString& targetCode, bool paused);
QString anchorChipDescription(const QString& label);

// For QML. A shortcut is {keyCode (absent or < 0: none), modifiers, isFnKey, display}.
class ZVKeyCaps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Kind { Label, Fn, Space, Shift };
    Q_ENUM(Kind)
    using QObject::QObject;

    static DictationShortcut shortcutFrom(const QVariantMap& map);
    // [{kind, text, imageGround}, …]
    Q_INVOKABLE QVariantList caps(const QVariantMap& shortcut, bool imageGround = false) const;
    Q_INVOKABLE QString accessibilityLabel(const QVariantMap& shortcut) const;
    Q_INVOKABLE QVariantMap largeMetrics(int kind, double height) const;
    // What a cap of that kind reads ({kind, text} as `caps` gives it).
    Q_INVOKABLE QString compactText(const QVariantMap& cap) const;
    Q_INVOKABLE QString largeText(const QVariantMap& cap) const;
    Q_INVOKABLE QString translationText(const QString& code, bool paused) const {
        return translationChipText(code, paused);
    }
    Q_INVOKABLE QString translationDescription(const QString& code, bool paused) const {
        return translationChipDescription(code, paused);
    }
    Q_INVOKABLE QString anchorDescription(const QString& label) const { return anchorChipDescription(label); }
};

} // namespace zv
