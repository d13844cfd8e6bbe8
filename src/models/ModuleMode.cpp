#include "models/ModuleMode.h"

#include "foundation/Json.h"

namespace zv {

QString storageValue(const ModuleMode& mode) {
    if (const auto* vertical = std::get_if<ModuleModeVertical>(&mode))
        return QStringLiteral("vertical:") + vertical->slug;
    return QStringLiteral("adaptive");
}

std::optional<ModuleMode> moduleModeFromStorage(const QString& text) {
    static const QString prefix = QStringLiteral("vertical:");
    if (text == u"adaptive")
        return ModuleMode{ModuleModeAdaptive{}};
    if (text.startsWith(prefix))
        return ModuleMode{ModuleModeVertical{text.mid(prefix.size())}};
    return std::nullopt;
}

QByteArray encodeModeSwitches(const DictationModeSwitches& switches) {
    return switches.voiceEditCommands ? QByteArrayLiteral("{\"voiceEditCommands\":true}")
                                      : QByteArrayLiteral("{\"voiceEditCommands\":false}");
}

std::optional<DictationModeSwitches> decodeModeSwitches(const QByteArray& bytes) {
    const auto object = json::parseObject(bytes);
    if (!object)
        return std::nullopt;
    const auto flag = json::boolean(*object, u"voiceEditCommands");
    if (!flag)
        return std::nullopt;
    return DictationModeSwitches{*flag};
}

QString toRaw(EnhancementLevel level) {
    switch (level) {
    case EnhancementLevel::none:
        return QStringLiteral("none");
    case EnhancementLevel::light:
        return QStringLiteral("light");
    case EnhancementLevel::full:
        return QStringLiteral("full");
    case EnhancementLevel::compareB:
        return QStringLiteral("compare_b");
    }
    return {};
}

EnhancementLevel effective(EnhancementLevel level, bool allowCompare,
                           const std::optional<QString>& translationTarget) {
    if (level == EnhancementLevel::none)
        level = EnhancementLevel::full;
    if (level == EnhancementLevel::compareB && !allowCompare)
        level = EnhancementLevel::full;
    if (level == EnhancementLevel::full && translationTarget)
        return EnhancementLevel::light;
    return level;
}

QString cleanupPromptID(EnhancementLevel level) {
    switch (level) {
    case EnhancementLevel::compareB:
        return QStringLiteral("minimal");
    case EnhancementLevel::full:
        return QStringLiteral("full");
    default:
        return QStringLiteral("default");
    }
}

} // namespace zv
