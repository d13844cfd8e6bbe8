#include "components/KeyCaps.h"

#include "models/Language.h"

#include <QCoreApplication>

namespace zv {

std::vector<Keycap> keycapKinds(const DictationShortcut& s) {
    if (!s.keyCode && !s.isFnKey)
        return {};
    if (const auto solo = s.soloKey())
        return {Keycap{KeycapKind::label, soloKeyLabel(*solo)}};
    std::vector<Keycap> caps;
    if (!s.keyCode || s.isFnKey || (s.modifiers & ModifierFlag::function))
        caps.push_back({KeycapKind::fn, {}});
    if (s.modifiers & ModifierFlag::control)
        caps.push_back({KeycapKind::label, modifierLabel(ModifierFlag::control)});
    if (s.modifiers & ModifierFlag::option)
        caps.push_back({KeycapKind::label, modifierLabel(ModifierFlag::option)});
    if (s.modifiers & ModifierFlag::shift)
        caps.push_back({KeycapKind::shift, {}});
    if (s.modifiers & ModifierFlag::command)
        caps.push_back({KeycapKind::label, modifierLabel(ModifierFlag::command)});
    if (!s.keyCode)
        return caps;
    if (*s.keyCode == 49) {
        caps.push_back({KeycapKind::space, {}});
        return caps;
    }
    caps.push_back({KeycapKind::label, keyPartOfDisplay(s.display)});
    return caps;
}

QString compactKeycapText(const Keycap& cap, bool onImage) {
    switch (cap.kind) {
    case KeycapKind::fn:
        return fnKeyLabel();
    case KeycapKind::shift:
        return modifierLabel(ModifierFlag::shift);
    case KeycapKind::label:
        return cap.text;
    case KeycapKind::space:
        return onImage ? QStringLiteral("space") : QCoreApplication::translate("ZVKeycap", "Leertaste");
    }
    return {};
}

QString largeKeycapText(const Keycap& cap) {
    switch (cap.kind) {
    case KeycapKind::fn:
        return fnKeyLabel();
    case KeycapKind::shift:
        return modifierLabel(ModifierFlag::shift);
    case KeycapKind::label:
        return cap.text;
    case KeycapKind::space:
        break;
    }
    return {};
}

LargeKeycapMetrics largeKeycapMetrics(KeycapKind kind, double h) {
    LargeKeycapMetrics m;
    m.minWidth = h;
    m.radius = 0.24 * h;
    switch (kind) {
    case KeycapKind::space:
        m.width = 2.52 * h;
        break;
    case KeycapKind::shift:
        m.width = 1.68 * h;
        break;
    case KeycapKind::fn:
    case KeycapKind::label:
        break;
    }
    return m;
}

QString shortcutAccessibilityLabel(const DictationShortcut& s) {
    return shortcutLabel(s);
}

QString translationChipText(const QString& targetCode, bool paused) {
    if (paused)
        return QStringLiteral("→ Ⅱ");
    return QStringLiteral("→ ") + targetCode.toUpper();
}

QString translationChipDescription(const QString& targetCode, bool paused) {
    if (paused)
        return QCoreApplication::translate("TranslationChip", "Übersetzung im Fachmodus nicht verfügbar.");
    return QCoreApplication::translate("TranslationChip", "Übersetzt nach %1")
        .arg(Language::displayName(Language::canonicalCode(targetCode)));
}

QString anchorChipDescription(const QString& label) {
    return QCoreApplication::translate("AnchorChip", "Diktat ins verankerte Feld: %1").arg(label);
}

DictationShortcut ZVKeyCaps::shortcutFrom(const QVariantMap& map) {
    DictationShortcut s;
    const QVariant code = map.value(QStringLiteral("keyCode"));
    if (code.isValid() && !code.isNull() && code.toInt() >= 0)
        s.keyCode = quint16(code.toInt());
    s.modifiers = map.value(QStringLiteral("modifiers")).toULongLong();
    s.isFnKey = map.value(QStringLiteral("isFnKey")).toBool();
    s.display = map.value(QStringLiteral("display")).toString();
    return s;
}

QVariantList ZVKeyCaps::caps(const QVariantMap& shortcut, bool imageGround) const {
    QVariantList list;
    for (const Keycap& cap : keycapKinds(shortcutFrom(shortcut)))
        list.push_back(QVariantMap{{QStringLiteral("kind"), int(cap.kind)},
                                   {QStringLiteral("text"), cap.text},
                                   {QStringLiteral("imageGround"), imageGround}});
    return list;
}

QString ZVKeyCaps::accessibilityLabel(const QVariantMap& shortcut) const {
    return shortcutAccessibilityLabel(shortcutFrom(shortcut));
}

QString ZVKeyCaps::compactText(const QVariantMap& cap) const {
    return compactKeycapText(Keycap{KeycapKind(cap.value(QStringLiteral("kind")).toInt()),
                                    cap.value(QStringLiteral("text")).toString()},
                             cap.value(QStringLiteral("imageGround")).toBool());
}

QString ZVKeyCaps::largeText(const QVariantMap& cap) const {
    return largeKeycapText(Keycap{KeycapKind(cap.value(QStringLiteral("kind")).toInt()),
                                  cap.value(QStringLiteral("text")).toString()});
}

QVariantMap ZVKeyCaps::largeMetrics(int kind, double height) const {
    const LargeKeycapMetrics m = largeKeycapMetrics(KeycapKind(kind), height);
    return {{QStringLiteral("width"), m.width},
            {QStringLiteral("minWidth"), m.minWidth},
            {QStringLiteral("radius"), m.radius}};
}

} // namespace zv
