#include "components/KeyCaps.h"

#include "models/Language.h"

#include <QCoreApplication>

namespace zv {

std::vector<Keycap> keycapKinds(const DictationShortcut& s) {
    if (!s.keyCode && !s.isFnKey)
        return {};
    if (const auto solo = s.soloKey())
        return {Keycap{KeycapKind::label, title(*solo)}};
    std::vector<Keycap> caps;
    if (!s.keyCode || s.isFnKey || (s.modifiers & ModifierFlag::function))
        caps.push_back({KeycapKind::fn, {}});
    if (s.modifiers & ModifierFlag::control)
        caps.push_back({KeycapKind::label, QStringLiteral("⌃")});
    if (s.modifiers & ModifierFlag::option)
        caps.push_back({KeycapKind::label, QStringLiteral("⌥")});
    if (s.modifiers & ModifierFlag::shift)
        caps.push_back({KeycapKind::shift, {}});
    if (s.modifiers & ModifierFlag::command)
        caps.push_back({KeycapKind::label, QStringLiteral("⌘")});
    if (!s.keyCode)
        return caps;
    if (*s.keyCode == 49) {
        caps.push_back({KeycapKind::space, {}});
        return caps;
    }
    QString text = s.display;
    static const QString marks[] = {QStringLiteral("⌃"), QStringLiteral("⌥"),  QStringLiteral("⇧"),
                                    QStringLiteral("⌘"), QStringLiteral("fn"), QStringLiteral("Fn")};
    for (bool cut = true; cut;) {
        cut = false;
        for (const QString& mark : marks) {
            if (text.startsWith(mark)) {
                text = text.mid(mark.size());
                cut = true;
                break;
            }
        }
    }
    caps.push_back({KeycapKind::label, text});
    return caps;
}

QString compactKeycapText(const Keycap& cap, bool onImage) {
    switch (cap.kind) {
    case KeycapKind::fn:
        return QStringLiteral("fn");
    case KeycapKind::shift:
        return QStringLiteral("⇧");
    case KeycapKind::label:
        return cap.text;
    case KeycapKind::space:
        return onImage ? QStringLiteral("space") : QCoreApplication::translate("ZVKeycap", "Leertaste");
    }
    return {};
}

LargeKeycapMetrics largeKeycapMetrics(KeycapKind kind, double h) {
    LargeKeycapMetrics m;
    m.minWidth = h;
    m.radius = 0.24 * h;
    switch (kind) {
    case KeycapKind::fn:
        m.width = h;
        break;
    case KeycapKind::space:
        m.width = 2.52 * h;
        break;
    case KeycapKind::shift:
        m.width = 1.68 * h;
        break;
    case KeycapKind::label:
        break;
    }
    return m;
}

QString shortcutAccessibilityLabel(const DictationShortcut& s) {
    if (const auto solo = s.soloKey())
        return title(*solo);
    return s.display;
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

QVariantMap ZVKeyCaps::largeMetrics(int kind, double height) const {
    const LargeKeycapMetrics m = largeKeycapMetrics(KeycapKind(kind), height);
    return {{QStringLiteral("width"), m.width},
            {QStringLiteral("minWidth"), m.minWidth},
            {QStringLiteral("radius"), m.radius}};
}

} // namespace zv
