#pragma once
// Which content module dictation uses, the per-output-mode switches and the enhancement level.

#include "models/RawValue.h"

#include <QObject>

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace zv {

struct ModuleModeVertical {
    QString slug;
    bool operator==(const ModuleModeVertical&) const = default;
};
struct ModuleModeAdaptive {
    bool operator==(const ModuleModeAdaptive&) const = default;
};
// Dictation either always uses one module (vertical) or picks one from the application in front.
using ModuleMode = std::variant<ModuleModeVertical, ModuleModeAdaptive>;

// "adaptive" or "vertical:<slug>".
QString storageValue(const ModuleMode& mode);
std::optional<ModuleMode> moduleModeFromStorage(const QString& text);

struct DictationModeSwitches {
    bool voiceEditCommands = false;
    bool operator==(const DictationModeSwitches&) const = default;
};
// {"voiceEditCommands":bool}; the key is required when reading.
QByteArray encodeModeSwitches(const DictationModeSwitches& switches);
std::optional<DictationModeSwitches> decodeModeSwitches(const QByteArray& json);

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace enhancementEnums {
Q_NAMESPACE
enum class EnhancementLevel { none, light, full, compareB };
Q_ENUM_NS(EnhancementLevel)
} // namespace enhancementEnums
QString toRaw(EnhancementLevel level);
template <> struct RawCases<EnhancementLevel> {
    static constexpr std::array all{EnhancementLevel::none, EnhancementLevel::light, EnhancementLevel::full,
                                    EnhancementLevel::compareB};
};

// The clean-up prompt a level asks the service for: "minimal", "full" or "default".
QString cleanupPromptID(EnhancementLevel level);

// The level with which a stored history record is processed again.
EnhancementLevel effective(EnhancementLevel level, bool allowCompare,
                           const std::optional<QString>& translationTarget);

} // namespace zv

Q_DECLARE_METATYPE(zv::ModuleMode)
