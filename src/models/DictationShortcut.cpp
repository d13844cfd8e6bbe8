#include "models/DictationShortcut.h"

#include "foundation/Json.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace zv::detail_DictationShortcut {

constexpr quint64 withoutDeviceBits = 0xFFFE0000;
constexpr quint64 withoutDeviceAndArrowBits = 0xFF5E0000;
constexpr quint64 otherThanFn = 0xFF7E0000;
constexpr quint64 notAChordModifier = 0xFF600000;
constexpr quint64 deviceSideMask = 0x207F;
constexpr quint64 chordModifierMask = 0x9E0000;
constexpr quint64 nonFnModifiers =
    ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;

bool isArrow(std::optional<quint16> key) {
    return key && std::find(arrowKeyCodes.begin(), arrowKeyCodes.end(), *key) != arrowKeyCodes.end();
}
// Keys the keyboard reaches through Fn on compact layouts: their events carry the Fn mark whether
// or not Fn was pressed, so the mark says nothing about the shortcut.
bool isFnMarkedKey(quint16 key) {
    constexpr std::array<quint16, 5> navigation{117, 115, 119, 116, 121}; // ⌦, Home, End, PgUp, PgDn
    return std::find(navigation.begin(), navigation.end(), key) != navigation.end() ||
           std::find(functionKeyCodes.begin(), functionKeyCodes.end(), key) != functionKeyCodes.end();
}
bool isFunctionKey(quint16 key) {
    return std::find(functionKeyCodes.begin(), functionKeyCodes.end(), key) != functionKeyCodes.end();
}
bool isFnPaired(DictationShortcut::Slot slot) {
    return slot == DictationShortcut::Slot::assistant || slot == DictationShortcut::Slot::translation;
}
quint64 modifiersBesidesFn(const DictationShortcut& s) {
    return s.modifiers & ~ModifierFlag::function;
}
bool isPlainFn(const DictationShortcut& s) {
    return !s.keyCode && s.isFnKey && modifiersBesidesFn(s) == 0;
}
bool isFnChord(const DictationShortcut& s) {
    return !s.keyCode && s.isFnKey && modifiersBesidesFn(s) != 0;
}
bool isFnKeyShortcut(const DictationShortcut& s) {
    return s.keyCode && s.isFnKey;
}
bool subset(quint64 a, quint64 b) {
    return (a & b) == a;
}

} // namespace zv::detail_DictationShortcut

namespace zv {

DictationShortcut DictationShortcut::make(std::optional<quint16> keyCode, quint64 modifiers, bool isFnKey,
                                          QString display) {
    if (detail_DictationShortcut::isArrow(keyCode)) {
        modifiers &= ~(ModifierFlag::function | ModifierFlag::numericPad);
        isFnKey = false;
    }
    return DictationShortcut{keyCode, modifiers, isFnKey, std::move(display)};
}

std::optional<DictationShortcut> DictationShortcut::fromEvent(const KeyEvent& event) {
    using namespace detail_DictationShortcut;
    switch (event.type) {
    case KeyEvent::Type::keyDown: {
        const bool arrow = isArrow(event.keyCode) || isFnMarkedKey(event.keyCode);
        const quint64 flags = event.modifierFlags & (arrow ? withoutDeviceAndArrowBits : withoutDeviceBits);
        return DictationShortcut{event.keyCode, flags, (flags & ModifierFlag::function) != 0,
                                 modifierGlyphs(flags) + keyName(event)};
    }
    case KeyEvent::Type::flagsChanged: {
        const quint64 flags = event.modifierFlags;
        if (!(flags & ModifierFlag::function))
            return std::nullopt;
        if ((flags & otherThanFn) == 0)
            return DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")};
        if (flags & notAChordModifier)
            return std::nullopt;
        const quint64 kept = flags & withoutDeviceBits;
        return DictationShortcut{std::nullopt, kept, true,
                                 QStringLiteral("fn") + modifierGlyphs(kept & ~ModifierFlag::function)};
    }
    case KeyEvent::Type::other:
        break;
    }
    return std::nullopt;
}

std::optional<DictationShortcut> DictationShortcut::fromSoloEvent(const KeyEvent& event) {
    using namespace detail_DictationShortcut;
    if (event.type != KeyEvent::Type::flagsChanged)
        return std::nullopt;
    struct Solo {
        quint16 key;
        quint64 deviceBit;
        quint64 flag;
    };
    static constexpr Solo solos[] = {{60, 0x4, ModifierFlag::shift},
                                     {62, 0x2000, ModifierFlag::control},
                                     {54, 0x10, ModifierFlag::command}};
    for (const Solo& solo : solos) {
        if (event.keyCode != solo.key)
            continue;
        if ((event.modifierFlags & deviceSideMask) != solo.deviceBit ||
            (event.modifierFlags & chordModifierMask) != solo.flag)
            return std::nullopt;
        return DictationShortcut{solo.key, 0, false, title(DictationShortcut::SoloKey(solo.key))};
    }
    return std::nullopt;
}

std::optional<DictationShortcut::SoloKey> DictationShortcut::soloKey() const {
    if (!keyCode || modifiers != 0 || isFnKey)
        return std::nullopt;
    return soloKeyFromRaw(*keyCode);
}

bool DictationShortcut::isAllowed() const {
    if (isFnKey)
        return true;
    if (keyCode && modifiers == 0 && soloKeyFromRaw(*keyCode))
        return true;
    if (keyCode && detail_DictationShortcut::isFunctionKey(*keyCode))
        return true;
    return (modifiers & (ModifierFlag::control | ModifierFlag::option | ModifierFlag::command)) != 0;
}

std::optional<DictationShortcut::Conflict>
DictationShortcut::conflict(const std::optional<DictationShortcut>& otherShortcut, Slot slot,
                            Slot otherSlot) const {
    using namespace detail_DictationShortcut;
    if (!otherShortcut)
        return std::nullopt;
    const DictationShortcut c = make(keyCode, modifiers, isFnKey, display);
    const DictationShortcut o = make(otherShortcut->keyCode, otherShortcut->modifiers, otherShortcut->isFnKey,
                                     otherShortcut->display);
    if ((!o.keyCode && !o.isFnKey) || (!c.keyCode && !c.isFnKey))
        return std::nullopt;
    if (c.keyCode == o.keyCode && c.isFnKey == o.isFnKey && c.modifiers == o.modifiers)
        return Conflict::duplicate;
    if (isFnChord(c) && isFnKeyShortcut(o) && subset(c.modifiers, o.modifiers))
        return Conflict::fnOverlap;
    if (isFnChord(o) && isFnKeyShortcut(c) && subset(o.modifiers, c.modifiers))
        return Conflict::fnOverlap;
    if (slot == Slot::unspecified || !c.isFnKey)
        return std::nullopt;
    if (isFnChord(c) || isFnKeyShortcut(c)) {
        if (!isPlainFn(o))
            return std::nullopt;
        if (otherSlot == Slot::dictation && isFnPaired(slot))
            return std::nullopt;
        return Conflict::fnOverlap;
    }
    // c is plain Fn.
    if (!o.isFnKey || isPlainFn(o))
        return std::nullopt;
    if (slot == Slot::dictation && isFnPaired(otherSlot))
        return std::nullopt;
    return Conflict::fnOverlap;
}

QString title(DictationShortcut::SoloKey key) {
    switch (key) {
    case DictationShortcut::SoloKey::rightShift:
        return QCoreApplication::translate("DictationShortcut", "⇧ rechts");
    case DictationShortcut::SoloKey::rightCommand:
        return QCoreApplication::translate("DictationShortcut", "⌘ rechts");
    case DictationShortcut::SoloKey::rightControl:
        return QCoreApplication::translate("DictationShortcut", "⌃ rechts");
    }
    return {};
}

std::optional<DictationShortcut::SoloKey> soloKeyFromRaw(quint16 keyCode) {
    switch (keyCode) {
    case 60:
    case 54:
    case 62:
        return DictationShortcut::SoloKey(keyCode);
    default:
        return std::nullopt;
    }
}

QString modifierGlyphs(quint64 modifiers) {
    QString out;
    if (modifiers & ModifierFlag::control)
        out += QStringLiteral("⌃");
    if (modifiers & ModifierFlag::option)
        out += QStringLiteral("⌥");
    if (modifiers & ModifierFlag::shift)
        out += QStringLiteral("⇧");
    if (modifiers & ModifierFlag::command)
        out += QStringLiteral("⌘");
    if (modifiers & ModifierFlag::function)
        out += QStringLiteral("fn");
    return out;
}

QString keyName(const KeyEvent& event) {
    switch (event.keyCode) {
    case 36:
        return QStringLiteral("↩");
    case 48:
        return QStringLiteral("⇥");
    case 49:
        return QStringLiteral("Space");
    case 51:
        return QStringLiteral("⌫");
    case 53:
        return QStringLiteral("⎋");
    case 117:
        return QStringLiteral("⌦");
    case 122:
        return QStringLiteral("F1");
    case 120:
        return QStringLiteral("F2");
    case 99:
        return QStringLiteral("F3");
    case 118:
        return QStringLiteral("F4");
    case 96:
        return QStringLiteral("F5");
    case 97:
        return QStringLiteral("F6");
    case 98:
        return QStringLiteral("F7");
    case 100:
        return QStringLiteral("F8");
    case 101:
        return QStringLiteral("F9");
    case 109:
        return QStringLiteral("F10");
    case 103:
        return QStringLiteral("F11");
    case 111:
        return QStringLiteral("F12");
    case 123:
        return QStringLiteral("←");
    case 124:
        return QStringLiteral("→");
    case 125:
        return QStringLiteral("↓");
    case 126:
        return QStringLiteral("↑");
    default:
        break;
    }
    const QString upper = event.charactersIgnoringModifiers.toUpper();
    return upper.isEmpty() ? QStringLiteral("?") : upper;
}

QString fnKeyLabel() {
    return QCoreApplication::translate("DictationShortcut", "Menü");
}

QString modifierLabel(quint64 flag) {
    switch (flag) {
    case ModifierFlag::control:
        return QCoreApplication::translate("DictationShortcut", "Strg");
    case ModifierFlag::option:
        return QCoreApplication::translate("DictationShortcut", "Alt");
    case ModifierFlag::shift:
        return QCoreApplication::translate("DictationShortcut", "Umschalt");
    case ModifierFlag::command:
        return QCoreApplication::translate("DictationShortcut", "Super");
    default:
        return {};
    }
}

QString soloKeyLabel(DictationShortcut::SoloKey key) {
    switch (key) {
    case DictationShortcut::SoloKey::rightShift:
        return QCoreApplication::translate("DictationShortcut", "Umschalt rechts");
    case DictationShortcut::SoloKey::rightCommand:
        return QCoreApplication::translate("DictationShortcut", "Super rechts");
    case DictationShortcut::SoloKey::rightControl:
        return QCoreApplication::translate("DictationShortcut", "Strg rechts");
    }
    return {};
}

QString keyPartOfDisplay(const QString& display) {
    QString text = display;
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
    if (text == u"⎋")
        return QStringLiteral("Esc");
    if (text == u"⌦")
        return QCoreApplication::translate("DictationShortcut", "Entf");
    return text;
}

QString shortcutLabel(const DictationShortcut& s) {
    if (!s.keyCode && !s.isFnKey)
        return {};
    if (const auto solo = s.soloKey())
        return soloKeyLabel(*solo);
    QStringList keys;
    if (!s.keyCode || s.isFnKey || (s.modifiers & ModifierFlag::function))
        keys << fnKeyLabel();
    for (quint64 flag :
         {ModifierFlag::control, ModifierFlag::option, ModifierFlag::shift, ModifierFlag::command})
        if (s.modifiers & flag)
            keys << modifierLabel(flag);
    if (s.keyCode)
        keys << (*s.keyCode == 49 ? QCoreApplication::translate("ZVKeycap", "Leertaste")
                                  : keyPartOfDisplay(s.display));
    return keys.join(QLatin1Char('+'));
}

QByteArray encodeShortcut(const DictationShortcut& s) {
    QJsonObject o;
    if (s.keyCode)
        o.insert(QStringLiteral("keyCode"), qint64(*s.keyCode));
    o.insert(QStringLiteral("modifiers"), qint64(s.modifiers));
    o.insert(QStringLiteral("isFnKey"), s.isFnKey);
    o.insert(QStringLiteral("display"), s.display);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<DictationShortcut> decodeShortcut(const QByteArray& bytes) {
    const auto o = json::parseObject(bytes);
    if (!o)
        return std::nullopt;
    const auto modifiers = json::integer(*o, u"modifiers");
    const auto isFnKey = json::boolean(*o, u"isFnKey");
    const auto display = json::string(*o, u"display");
    if (!modifiers || *modifiers < 0 || !isFnKey || !display)
        return std::nullopt;
    DictationShortcut s{std::nullopt, quint64(*modifiers), *isFnKey, *display};
    if (o->contains(u"keyCode")) {
        const auto key = json::integer(*o, u"keyCode");
        if (!key || *key < 0 || *key > 0xFFFF)
            return std::nullopt;
        s.keyCode = quint16(*key);
    }
    return s;
}

QString toRaw(TriggerMode mode) {
    switch (mode) {
    case TriggerMode::hold:
        return QStringLiteral("hold");
    case TriggerMode::toggle:
        return QStringLiteral("toggle");
    case TriggerMode::hybrid:
        return QStringLiteral("hybrid");
    }
    return {};
}

} // namespace zv
