#pragma once
// A user-chosen trigger (key with modifiers, Fn alone, Fn chord, Fn with a key, a function key or a
// right-hand modifier on its own), how key events become one, and when two of them collide.

#include "models/RawValue.h"

#include <QObject>

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zv {

namespace ModifierFlag {
inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 numericPad = 0x200000;
inline constexpr quint64 help = 0x400000;
inline constexpr quint64 function = 0x800000;
} // namespace ModifierFlag

// The parts of a keyboard event the shortcut rules look at.
struct KeyEvent {
    enum class Type { keyDown, flagsChanged, other };
    Type type = Type::other;
    quint16 keyCode = 0;
    quint64 modifierFlags = 0;           // device-independent bits plus the device-side left/right bits
    QString charactersIgnoringModifiers; // only meaningful for key-down events
};

struct DictationShortcut {
    enum class SoloKey : quint16 { rightShift = 60, rightCommand = 54, rightControl = 62 };
    enum class Slot { dictation, quickDictionary, assistant, translation, agent, field, unspecified };
    enum class Conflict { duplicate, fnOverlap };

    std::optional<quint16> keyCode;
    quint64 modifiers = 0;
    bool isFnKey = false;
    QString display;

    bool operator==(const DictationShortcut&) const = default;

    // Builds a shortcut and clears the function and numeric-pad bits that the platform puts on every
    // arrow-key event, so a stored arrow shortcut matches what was pressed.
    static DictationShortcut make(std::optional<quint16> keyCode, quint64 modifiers, bool isFnKey,
                                  QString display);
    static std::optional<DictationShortcut> fromEvent(const KeyEvent& event);
    static std::optional<DictationShortcut> fromSoloEvent(const KeyEvent& event);

    std::optional<SoloKey> soloKey() const;
    bool isAllowed() const;
    std::optional<Conflict> conflict(const std::optional<DictationShortcut>& other, Slot slot,
                                     Slot otherSlot) const;
};

QString title(DictationShortcut::SoloKey key);
std::optional<DictationShortcut::SoloKey> soloKeyFromRaw(quint16 keyCode);
QString modifierGlyphs(quint64 modifiers);
QString keyName(const KeyEvent& event);

// What the user reads for a key here, as a Linux keyboard prints it: the Menu key plays Fn, and
// Control, Option, Shift and Command are Strg, Alt, Umschalt and Super. The stored `display`
// keeps its own marks; these are for showing only.
QString fnKeyLabel();
// One modifier flag's name ("Strg", "Alt", "Umschalt", "Super"); empty for other flags.
QString modifierLabel(quint64 flag);
// "Umschalt rechts", "Super rechts", "Strg rechts".
QString soloKeyLabel(DictationShortcut::SoloKey key);
// The key of a `display` once its leading modifier marks are cut off, with the keys a Linux
// keyboard names by word ("Esc", "Entf") in place of their marks.
QString keyPartOfDisplay(const QString& display);
// The whole shortcut for reading: its keys joined by "+" ("Menü", "Menü+Umschalt",
// "Strg+Super+A", "Alt+Leertaste"), a solo key's label, or empty without key and Fn.
QString shortcutLabel(const DictationShortcut& shortcut);

inline constexpr std::array<quint16, 4> arrowKeyCodes{123, 124, 125, 126};
inline constexpr std::array<quint16, 12> functionKeyCodes{122, 120, 99,  118, 96,  97,
                                                          98,  100, 101, 109, 103, 111};

// {"keyCode":n,"modifiers":n,"isFnKey":b,"display":s}; "keyCode" only when present.
QByteArray encodeShortcut(const DictationShortcut& shortcut);
std::optional<DictationShortcut> decodeShortcut(const QByteArray& json);

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace triggerEnums {
Q_NAMESPACE
enum class TriggerMode { hold, toggle, hybrid };
Q_ENUM_NS(TriggerMode)
} // namespace triggerEnums
QString toRaw(TriggerMode mode);
template <> struct RawCases<TriggerMode> {
    static constexpr std::array all{TriggerMode::hold, TriggerMode::toggle, TriggerMode::hybrid};
};

namespace FnCombination {
// One Fn-based press as the hotkey monitor records it per trigger source.
struct Press {
    double pressedAt = 0;
    std::optional<qint64> startedToken;
    quint32 keysAtPress = 0;
    bool isCombination = false;
    bool operator==(const Press&) const = default;
};
} // namespace FnCombination

} // namespace zv

Q_DECLARE_METATYPE(zv::DictationShortcut)
Q_DECLARE_METATYPE(std::optional<zv::DictationShortcut>)
